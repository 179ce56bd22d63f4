// Saved games from any bytes: the slot file as a load reads it, with a Lua
// state to take the variables and the game's script to read tables.
#include "core/SaveManager.h"
#include "tests/support/VariableStreamWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScriptFixture& scripts = QuietSavedTableScripts();
    CSaveManager saves;
    saves.CreateSurfaces(20, 4, 3);
    saves.LoadFrom({data, size}, size % 2 == 0);
    CollectScriptGarbage(scripts);
    return 0;
}
