// TGA reader: header, colour map and pixels, then the conversion the loaders
// run next, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "framework/MipSurface.h"
#include "framework/Tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Large pictures only make each run slower; the size check itself is tested.
    if (size >= 16 && size_t(data[12] | data[13] << 8) * size_t(data[14] | data[15] << 8) > (1u << 20)) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CMipSurface image, palette;
    if (!TgaLoad(in, image, palette)) return 0;
    CMipSurface target(image.width, image.height, CPixelFormat::kA8R8G8B8, 0, 1);
    if (image.format.Has(kPixelPalette))
        Ondrel::CSurface::ConvertWithPalette(target, image, palette);
    else
        Ondrel::CSurface::Convert(target, image);
    std::ostringstream out;
    TgaWrite(out, image);
    return 0;
}
