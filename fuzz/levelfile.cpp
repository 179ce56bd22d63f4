// Level files from any bytes, with one known item class so records of a
// registered class are read too.
#include "core/level/Level.h"
#include "tests/support/TestSceneItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterTestItemClass(), true);
    (void)registered;
    std::string name;
    CLevel* level = nullptr;
    CLevel::Load(std::span<const uint8_t>(data, size), "fuzz.lvl", name, level);
    delete level;
    return 0;
}
