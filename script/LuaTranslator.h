#pragma once
#include <string>
#include <string_view>

// The game's scripts are written in the older dialect of Lua; the engine runs
// them on Lua 5.1. TranslateLua40 rewrites the forms that the two dialects
// parse differently, so that the result means on 5.1 what the source meant:
//
//   %name            an upvalue: the value of name when the enclosing function
//                    was created. The function is wrapped in a constructor
//                    that receives those values ("__up_name").
//   for k, v in t    a walk over a table: becomes "for k, v in next, t".
//   --[[ ...         always a line comment: becomes "-- [[ ...".
//   true, false      plain names: become the globals __true and __false, or the
//                    key ["true"] after a dot or as a constructor key.
//   #!... line 1     skipped as a comment.
//
// No line breaks are added or removed, so error lines keep their numbers.
// Input that is not valid in the old dialect is translated as far as it goes;
// Lua then reports the syntax error.
std::string TranslateLua40(std::string_view source);

// A chunk that starts with the escape byte is precompiled, which the engine
// does not load.
bool IsPrecompiledLuaChunk(std::string_view chunk);
