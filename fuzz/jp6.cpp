// JP6 panorama reader: header, face pictures and planes, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/FileManager.h"
#include "framework/BufferSurface.h"
#include "items/JP6Loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFileManager files;
    CJP6Loader loader(files);
    loader.SetVersion("v2.00.00");
    if (!loader.OpenData(std::vector<uint8_t>(data, data + size))) return 0;
    // Large faces only make each run slower; the size checks themselves are tested.
    const int32_t width = loader.GetFaceWidth(), height = loader.GetFaceHeight();
    if (int64_t(width) * height > (1 << 18)) return 0;
    CBufferSurface face(width, height, CPixelFormat::kR8G8B8);
    CBufferSurface planes(width, height, CPixelFormat::kA8R8G8B8);
    while (loader.ReadFace(face)) {
        loader.ReadPlane(planes, CJP6Loader::kAlphaPlane);
        loader.ReadPlane(planes, CJP6Loader::kDepthPlane);
    }
    return 0;
}
