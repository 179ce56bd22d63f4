// Picture items' JPEG path: header, size checks, decoding and the conversion
// into the texture format, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/BufferSurface.h"
#include "ui/JpegItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBufferSurface picture;
    CJpegItem::DecodePicture(std::span<const uint8_t>(data, size), picture);
    return 0;
}
