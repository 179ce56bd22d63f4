// A fixed view camera's fog text from any bytes.
#include "views3d/FogText.h"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFogText fog;
    if (ReadFogText(std::string_view(reinterpret_cast<const char*>(data), size), fog) && (fog.color >> 24) != 0xFF)
        __builtin_trap();
    return 0;
}
