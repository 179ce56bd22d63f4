/*
 * Appends tagged records to one byte string, with each call returning the writer so that calls
 * chain. It also provides the script fixture that loads such streams, and a way to collect its
 * garbage between runs.
 */
#include "tests/support/VariableStreamWriter.h"

#include "framework/Log.h"
#include "tests/support/ScriptFixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i));
}

}  // namespace

CVariableStreamWriter& CVariableStreamWriter::Number(float value)
{
    uint32_t bits;
    // Copies the float's bits without breaking aliasing rules: 1.0 is 0x3F800000, stored after the
    // tag as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    m_bytes += 'n';
    PutU32(m_bytes, bits);
    return *this;
}

CVariableStreamWriter& CVariableStreamWriter::String(int32_t length, std::string_view bytes)
{
    m_bytes += 's';
    PutU32(m_bytes, uint32_t(length));
    m_bytes += bytes;
    return *this;
}

CVariableStreamWriter& CVariableStreamWriter::Raw(std::string_view bytes)
{
    m_bytes += bytes;
    return *this;
}

std::string SaveArraysScript()
{
    std::ifstream file(SAMPLE_SCRIPTS_DIR "/savearrays.scp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CScriptFixture& QuietSavedTableScripts()
{
    // The initialiser runs on the first call only; nothing here deletes the fixture.
    static CScriptFixture* scripts = [] {
        auto* fixture = new CScriptFixture;
        fixture->Manager().Create(nullptr);
        fixture->Eval(SaveArraysScript());
        // Evaluated after the script, so these definitions replace any it made under the same
        // names.
        fixture->Eval("function setglobal(name, value) LOADED = value end\n"
                      "function _ERRORMESSAGE(message) end");
        SetLoggingEnabled(false);
        return fixture;
    }();
    return *scripts;
}

void CollectScriptGarbage(CScriptFixture& scripts) { lua_gc(scripts.Lua(), LUA_GCCOLLECT, 0); }
