#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

// Results of the JPEG decoder; the engine logs them as they are.
constexpr int kJpegOk = 0;
constexpr int kJpegBadData = -8104;    // not a JPEG the decoder can read
constexpr int kJpegWrongSize = -8107;  // the picture does not fit the caller's image

// Reads the picture size of a JPEG held in memory. False when the data is not
// a JPEG.
bool ReadJpegSize(std::span<const uint8_t> jpeg, int32_t& width, int32_t& height);

// Decodes a JPEG held in memory into 3-byte blue-green-red pixels, rows pitch
// bytes apart. The picture must be exactly width x height and the rows must fit
// in bufferSize bytes; otherwise nothing is written.
int DecodeJpegBgr(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                  size_t bufferSize);

// The same into 3-byte pixels in either channel order.
enum class JpegOrder { kBgr, kRgb };
int DecodeJpeg3(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                size_t bufferSize, JpegOrder order);

// The same into 4-byte blue-green-red-alpha pixels, alpha 0xFF: the bytes of
// opaque 32-bit A8R8G8B8 pixels.
int DecodeJpegBgra(std::span<const uint8_t> jpeg, uint8_t* pixels, int32_t width, int32_t height, size_t pitch,
                   size_t bufferSize);

// Encodes 3-byte blue-green-red pixels (rows pitch bytes apart) as a JPEG of
// the given quality (1..100); the tools and test fixtures make pictures with
// it. False when the encoder refuses.
bool EncodeJpegBgr(const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int quality,
                   std::vector<uint8_t>& jpeg);

}  // namespace Platform
