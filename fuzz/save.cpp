// Saved games from any bytes: the slot file as a load reads it, with a Lua
// state to take the variables.
#include "core/SaveManager.h"
#include "tests/support/ScriptFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptFixture* scripts = [] {
        auto* fixture = new CScriptFixture;
        fixture->Manager().Create(nullptr);
        fixture->Eval("function LoadGlobalArray(file) end");
        return fixture;
    }();
    (void)scripts;
    CSaveManager saves;
    saves.CreateSurfaces(20, 4, 3);
    saves.LoadFrom({data, size}, size % 2 == 0);
    return 0;
}
