// The workshop's combination state from any bytes: a record that loads must
// save and load again to the same bytes.
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/CombiManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Loading replaces all the state a record holds; the managers are reused.
    static CCombiManager manager;
    static CCombiManager again;
    CByteReader in(data, size);
    if (!manager.Load(in, 1000))
        return 0;
    CByteWriter first;
    manager.Save(first, 1000);
    CByteReader reread(first.Bytes());
    if (!again.Load(reread, 1000))
        __builtin_trap();
    CByteWriter second;
    again.Save(second, 1000);
    if (second.Bytes() != first.Bytes())
        __builtin_trap();
    return 0;
}
