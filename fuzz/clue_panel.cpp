// The puzzle panel's record from any bytes: a record that loads must save
// and load again to the same bytes.
#include "fuzz/FuzzCore.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/EnigmeList.h"

#include <cstdlib>

namespace {

CEnigmeList& Panel()
{
    static CEnigmeList* panel = [] {
        InstallFuzzCore();
        auto* made = new CEnigmeList();
        if (!made->Create(450.0f, 50.0f))
            std::abort();
        return made;
    }();
    return *panel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CEnigmeList& panel = Panel();
    CByteReader in(data, size);
    if (!panel.Load(in))
        return 0;
    CByteWriter first;
    panel.Save(first);
    CByteReader reread(first.Bytes());
    if (!panel.Load(reread))
        __builtin_trap();
    CByteWriter second;
    panel.Save(second);
    if (second.Bytes() != first.Bytes())
        __builtin_trap();
    return 0;
}
