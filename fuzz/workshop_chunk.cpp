// The workshop's record of a saved game from any bytes: a record that loads
// must save and load again to the same bytes.
#include "core/Core.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/CombiManager.h"
#include "game/WorkshopChunk.h"
#include "game/WorkshopInventory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CCombiManager* manager = [] {
        GetCore();
        auto* made = new CCombiManager;
        GetWorkshopInventory().SetCombiManager(made);
        return made;
    }();
    (void)manager;
    GetWorkshopInventory().ResetWorkshopState();
    CByteReader in(data, size);
    if (!WorkshopChunk::Load(in, 1000))
        return 0;
    CByteWriter first;
    WorkshopChunk::Save(first, 1000);
    GetWorkshopInventory().ResetWorkshopState();
    CByteReader reread(first.Bytes());
    if (!WorkshopChunk::Load(reread, 1000))
        __builtin_trap();
    CByteWriter second;
    WorkshopChunk::Save(second, 1000);
    if (second.Bytes() != first.Bytes())
        __builtin_trap();
    return 0;
}
