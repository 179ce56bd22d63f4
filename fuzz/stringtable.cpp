// String tables from any bytes.
#include "files/StringManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CStringManager strings;
    if (strings.Load(std::span<const uint8_t>(data, size)))
        strings.GetString(1);
    return 0;
}
