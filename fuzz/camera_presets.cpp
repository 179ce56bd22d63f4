// The capture tool's camera preset file reader on arbitrary text: nine lines
// at most, every preset in range, a stored file reads back the same.
#include "tools/CameraPresets.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCameraPresets presets;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    presets.Read(in);
    if (presets.IsChanged())
        __builtin_trap();
    const std::string written = presets.Write("Decor", "Scene");
    CCameraPresets again;
    std::istringstream back(written);
    again.Read(back);
    if (again.Write("Decor", "Scene") != written)
        __builtin_trap();
    return 0;
}
