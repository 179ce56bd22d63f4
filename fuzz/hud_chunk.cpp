// The in-game interface's saved record (the combination history, then the
// told retorts) from any bytes: a record that loads must save and load again.
#include "core/Core.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"

namespace {

class CFuzzCore : public CCore {
public:
    CFuzzCore() : CCore("/nonexistent/bin/game")
    {
        m_screenWidth = 1024;
        m_screenHeight = 768;
    }
};

CAdventureInterface& Hud()
{
    static CAdventureInterface* hud = [] {
        auto* core = new CFuzzCore();
        CCore::SetInstance(core);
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
