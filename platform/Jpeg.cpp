/*
 * Reads, decodes and encodes JPEG pictures with TurboJPEG. Decoding goes through one path: the
 * header is read first, the picture's size must equal the caller's and the buffer must hold it,
 * and only then are pixels written. Decompressors are kept per thread, so threads share no decoder
 * state, and one is thrown away after an error. Encoding makes a compressor for each call.
 */
#include "platform/Jpeg.h"

#include <turbojpeg.h>

#include <limits>
#include <memory>

namespace Platform {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, HandleCloser>;

// One decompressor per thread: making one costs more than a small picture.
TurboHandle& ThreadHandle()
{
    thread_local TurboHandle handle(tjInitDecompress());
    return handle;
}

// Tries again when the thread has no decompressor, either after a drop or because creation failed
// earlier. Callers must still test for null.
tjhandle Decompressor()
{
    TurboHandle& handle = ThreadHandle();
    if (handle == nullptr)
        handle.reset(tjInitDecompress());
    return handle.get();
}

// A decompressor that failed can keep failing on later, good pictures: after
// any error the thread gets a fresh one.
void DropDecompressor()
{
    ThreadHandle().reset();
}

// TurboJPEG takes the length as unsigned long, which is 32 bits on Windows even where size_t is
// 64.
bool FitsApi(std::span<const uint8_t> jpeg)
{
    return !jpeg.empty() && jpeg.size() <= std::numeric_limits<unsigned long>::max();
}

bool FitsBuffer(int32_t width, int32_t height, size_t pitch, size_t bufferSize, size_t pixelBytes)
{
    const size_t rowBytes = size_t(width) * pixelBytes;
    if (pitch < rowBytes || pitch > size_t(std::numeric_limits<int>::max()) || bufferSize < rowBytes)
        return false;
    // The last row needs no padding after it. For 4 rows of 30 bytes at pitch 32, 126 bytes
    // suffice: (126 - 30) / 32 = 3, while 125 gives 2 and fails. Dividing avoids the overflow a
    // product could have. The height must be at least 1.
    return (bufferSize - rowBytes) / pitch >= size_t(height - 1);
}

}  // namespace

// Width and height are written only on success.
bool ReadJpegSize(std::span<const uint8_t> jpeg, int32_t& width, int32_t& height)
{
    tjhandle handle = Decompressor();
    if (handle == nullptr || !FitsApi(jpeg))
        return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling,
                            &colorspace) != 0) {
        DropDecompressor();
        return false;
    }
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

int DecodeJpegBgr(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                  size_t bufferSize)
{
    return DecodeJpeg3(jpeg, pixels, width, height, pitch, bufferSize, JpegOrder::kBgr);
}

namespace {

// Decodes into pixels of pixelBytes bytes in the decoder's pixel format.
int Decode(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
           size_t bufferSize, size_t pixelBytes, int pixelFormat)
{
    int32_t pictureWidth = 0, pictureHeight = 0;
    if (!ReadJpegSize(jpeg, pictureWidth, pictureHeight))
        return kJpegBadData;
    // The sign tests stand before FitsBuffer, which converts both sizes to unsigned.
    if (pictureWidth != width || pictureHeight != height || width <= 0 || height <= 0 ||
        !FitsBuffer(width, height, pitch, bufferSize, pixelBytes))
        return kJpegWrongSize;
    tjhandle handle = Decompressor();
    if (handle == nullptr)
        return kJpegBadData;
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels, width,
                      static_cast<int>(pitch), height, pixelFormat, 0) == 0)
        return kJpegOk;
    // A warning (a picture cut short, say) still leaves a usable picture.
    const bool fatal = tjGetErrorCode(handle) == TJERR_FATAL;
    // The error code above has to be read first, because this destroys the handle it came from.
    DropDecompressor();
    return fatal ? kJpegBadData : kJpegOk;
}

}  // namespace

int DecodeJpeg3(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                size_t bufferSize, JpegOrder order)
{
    return Decode(jpeg, pixels, width, height, pitch, bufferSize, 3, order == JpegOrder::kRgb ? TJPF_RGB : TJPF_BGR);
}

int DecodeJpegBgra(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                   size_t bufferSize)
{
    // Pixels take 4 bytes here, so the pitch must be at least 4 * width; TurboJPEG fills the alpha
    // byte with 255.
    return Decode(jpeg, pixels, width, height, pitch, bufferSize, 4, TJPF_BGRA);
}

bool EncodeJpegBgr(const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int quality,
                   std::vector<uint8_t>& jpeg)
{
    TurboHandle handle(tjInitCompress());
    if (handle == nullptr || width <= 0 || height <= 0 || pitch > size_t(std::numeric_limits<int>::max()))
        return false;
    // Starting from null lets TurboJPEG allocate the output itself. That memory is freed with
    // tjFree whether or not compression worked, and jpeg is replaced only on success.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // TJSAMP_444 keeps colour at full resolution, at the cost of a larger result.
    const int result = tjCompress2(handle.get(), pixels, width, static_cast<int>(pitch), height, TJPF_BGR, &buffer,
                                   &size, TJSAMP_444, quality, 0);
    if (result == 0)
        jpeg.assign(buffer, buffer + size);
    tjFree(buffer);
    return result == 0;
}

}  // namespace Platform
