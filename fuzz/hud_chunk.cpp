// The in-game interface's saved record (the combination history, then the
// told retorts) from any bytes: a record that loads must save and load again.
#include "fuzz/FuzzCore.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"

namespace {

CAdventureInterface& Hud()
{
    static CAdventureInterface* hud = [] {
        CFuzzCore* core = &InstallFuzzCore();
        core->SetDialogManager(new CAdventureDialogManager());
        return new CAdventureInterface(1024, 768);
    }();
    return *hud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAdventureInterface& hud = Hud();
    CByteReader in(data, size);
    if (!hud.LoadChunk(in))
        return 0;
    CByteWriter saved;
    if (!hud.SaveChunk(saved))
        __builtin_trap();
    CByteReader again(saved.Bytes());
    if (!hud.LoadChunk(again))
        __builtin_trap();
    return 0;
}
