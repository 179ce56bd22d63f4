/*
 * Checks sprite and sprite-world files before their contents are used. Validate takes the header
 * first, then the palette and frame table sizes, then walks each frame down through its pieces to
 * the single palette indices. Each step makes sure of the sizes the next one reads by, and the
 * first failure rejects the file.
 */
#include "items/spr/SprFormat.h"

#include <array>
#include <cstring>

#include "framework/ByteReader.h"

namespace SprFormat {

namespace {

bool ReadRows(CByteReader& in, uint32_t width, uint32_t height, uint32_t paletteCount)
{
    // A row is a 16-bit run count, then for each run a gap byte, a length byte and that many
    // palette indices.
    for (uint32_t row = 0; row < height && in.Ok(); ++row) {
        const uint16_t runs = in.ReadU16();
        uint32_t x = 0;
        for (uint32_t run = 0; run < runs && in.Ok(); ++run) {
            x += in.ReadU8();
            const uint8_t count = in.ReadU8();
            x += count;
            // In a piece 10 wide, a gap of 3 and a run of 7 end at 10 and pass; one more pixel
            // gives 11 and fails.
            if (x > width)
                return false;
            for (uint8_t index : in.ReadBytes(count))
                if (index >= paletteCount)
                    return false;
        }
    }
    // The rows must use up exactly the byte count the piece declares, with nothing left over.
    return in.Ok() && in.Remaining() == 0;
}

bool ReadPiece(CByteReader& in, Kind kind, const Header& header, uint8_t& faces)
{
    const uint8_t face = in.ReadU8();
    in.Skip(5);  // reserved byte, then the offset the library may rewrite
    const uint16_t width = in.ReadU16();
    const uint16_t height = in.ReadU16();
    const uint32_t rowBytes = in.ReadU32();
    if (!in.Ok() || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    // A sprite piece has face 0. In a world frame each face may appear once: bit n of faces
    // records face n, and testing the range first keeps the shift small.
    if (kind == Kind::kSprite ? face != 0 : (face >= kFaceCount || (faces & (1u << face)) != 0))
        return false;
    faces |= uint8_t(1u << face);
    if (!in.CanHold(rowBytes, 1))
        return false;
    CByteReader rows(in.ReadBytes(rowBytes));
    return ReadRows(rows, width, height, header.paletteCount);
}

// Frames follow the frame table in order, each after the previous one, so a
// file cannot make the check revisit the same bytes.
bool ReadFrames(std::span<const uint8_t> bytes, Kind kind, const Header& header, size_t tableAt)
{
    CByteReader table(bytes);
    table.Seek(tableAt);
    // The first frame may start right after the table: with a table at 96 and 3 frames, at 108 or
    // later.
    size_t minimum = tableAt + size_t(header.frameCount) * 4;
    for (uint32_t frame = 0; frame < header.frameCount; ++frame) {
        const uint32_t at = table.ReadU32();
        if (!table.Ok() || at < minimum || at >= bytes.size())
            return false;
        CByteReader in(bytes);
        in.Seek(at);
        const uint16_t pieces = in.ReadU16();
        in.Skip(2);
        // A sprite frame holds exactly one piece; a world frame may hold none and at most one for
        // each face.
        if (!in.Ok() || (kind == Kind::kSprite ? pieces != 1 : pieces > kFaceCount))
            return false;
        uint8_t faces = 0;
        for (uint32_t piece = 0; piece < pieces; ++piece)
            if (!ReadPiece(in, kind, header, faces))
                return false;
        minimum = in.Position();
    }
    return true;
}

}  // namespace

bool ReadHeader(std::span<const uint8_t> bytes, Kind kind, Header& header)
{
    CByteReader in(bytes);
    const auto magic = in.ReadBytes(4);
    header.kind = kind;
    header.version = in.ReadU16();
    header.headerSize = in.ReadU16();
    header.fileLength = in.ReadU32();
    header.frameCount = in.ReadU16();
    header.paletteCount = in.ReadU16();
    header.faceSize = in.ReadU16();
    // The fields read take 18 bytes, but the whole 32-byte header must be present. The header is
    // filled in even when the result is false.
    if (!in.Ok() || bytes.size() < kHeaderSize)
        return false;
    const char* expected = kind == Kind::kSprite ? kSpriteMagic : kWorldMagic;
    return std::memcmp(magic.data(), expected, 4) == 0 && header.version == kVersion &&
           header.headerSize == kHeaderSize && header.fileLength >= kHeaderSize &&
           header.fileLength <= kMaxFileLength;
}

bool Validate(std::span<const uint8_t> bytes, Kind kind)
{
    Header header;
    // ReadHeader bounds the stated length; here it must also equal the real size, so cut or padded
    // files fail.
    if (!ReadHeader(bytes, kind, header) || header.fileLength != bytes.size())
        return false;
    if (header.frameCount == 0 || header.frameCount > kMaxFrames || header.paletteCount == 0 ||
        header.paletteCount > kMaxPaletteEntries)
        return false;
    if (kind == Kind::kSprite ? header.faceSize != 0 : (header.faceSize == 0 || header.faceSize > kMaxSide))
        return false;
    CByteReader in(bytes);
    in.Seek(kHeaderSize);
    if (!in.CanHold(header.paletteCount, 4))
        return false;
    in.Skip(size_t(header.paletteCount) * 4);
    if (!in.CanHold(header.frameCount, 4))
        return false;
    return ReadFrames(bytes, kind, header, in.Position());
}

}  // namespace SprFormat
