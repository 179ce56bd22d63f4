#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The records of the variable stream saved tables are kept in: a number
// ("n", float32), a string ("s", int32 length, bytes) and a table header
// ("t"), little-endian, in the order they are added. Lengths and bytes can
// be given apart to build damaged records.
class CVariableStreamWriter {
public:
    CVariableStreamWriter& Number(float value);
    CVariableStreamWriter& String(std::string_view text) { return String(int32_t(text.size()), text); }
    CVariableStreamWriter& String(int32_t length, std::string_view bytes);
    CVariableStreamWriter& TableHeader() { return Raw("t"); }
    CVariableStreamWriter& Raw(std::string_view bytes);
    // The start of a table as the sample's script saves it: the global's
    // name, the header and the number of entries (key and value pairs follow).
    CVariableStreamWriter& Table(std::string_view name, int32_t entries)
    {
        return String(name).TableHeader().Number(float(entries));
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The text of the sample game's "Scp\savearrays.scp", which defines
// SaveGlobalArray and LoadGlobalArray; empty when it cannot be read.
std::string SaveArraysScript();

class CScriptFixture;

// For fuzzing saved tables: a script manager, made once, with that script,
// whose loads all go to one global, LOADED, and whose reports of damaged
// tables go nowhere.
CScriptFixture& QuietSavedTableScripts();
// Frees at once what Lua no longer uses: a fuzzing run that keeps memory for
// a later one makes the fuzzer look for leaks.
void CollectScriptGarbage(CScriptFixture& scripts);
