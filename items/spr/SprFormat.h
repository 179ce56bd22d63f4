#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The sprite library's two file formats (docs/formats/sprite.md): a sprite
// file (frames drawn at a reference point) and a sprite-world file (frames
// made of pieces that lie on the six faces of a cube panorama). Both share one
// header, one palette and one frame table; every pixel is a palette index, run
// length coded by rows.
namespace SprFormat {

constexpr char kSpriteMagic[4] = {'O', 'S', 'P', 'R'};
constexpr char kWorldMagic[4] = {'O', 'S', 'P', 'W'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kMaxFileLength = 256u << 20;
constexpr uint32_t kMaxFrames = 16384;
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr uint32_t kMaxSide = 4096;
constexpr uint32_t kFaceCount = 6;
constexpr uint32_t kFrameHeaderSize = 4;
constexpr uint32_t kPieceHeaderSize = 14;

// Header field offsets.
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kHeaderSizeAt = 6;
constexpr size_t kFileLengthAt = 8;
constexpr size_t kFrameCountAt = 12;
constexpr size_t kPaletteCountAt = 14;
constexpr size_t kFaceSizeAt = 16;
constexpr size_t kFlagsAt = 18;
// Words a file holds as 0 and the library fills once the file is loaded.
constexpr size_t kSerialAt = 20;
constexpr size_t kTextureBitsAt = 24;
constexpr size_t kReservedAt = 28;

enum class Kind { kSprite, kWorld };

// What the header says, read without checks beyond the header's own size.
struct Header {
    Kind kind = Kind::kSprite;
    uint16_t version = 0;
    uint16_t headerSize = 0;
    uint32_t fileLength = 0;
    uint16_t frameCount = 0;
    uint16_t paletteCount = 0;
    uint16_t faceSize = 0;
};

// Reads the fixed header of a file of that kind; false when the magic,
// version, header size or file length are not ones this library reads.
bool ReadHeader(std::span<const uint8_t> bytes, Kind kind, Header& header);

// Checks a whole file: header, palette, frame table, every frame, piece and
// row. Afterwards every offset, size and index in it can be trusted.
bool Validate(std::span<const uint8_t> bytes, Kind kind);

}  // namespace SprFormat
