/*
 * Lays six encoded cube faces out as a JP6 file and makes marked faces to fill it with. Both
 * layouts reserve a table of fixed size, append the pictures and patch each table entry as its
 * picture is placed. The file order differs from the cube order, so faces are picked through the
 * two index tables. Offsets count from the first byte of the file.
 */
#include "tests/support/JP6Writer.h"

#include "platform/Jpeg.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Entry e of a version 2 file holds cube face kStoredFace2[e]; offset number
// j + 1 of a version 1 file holds cube face kStoredFace1[j].
constexpr int kStoredFace2[6] = {1, 3, 0, 4, 5, 2};
// The first picture in a version 1 file is therefore face 2, and face 0 comes fifth.
constexpr int kStoredFace1[6] = {2, 3, 4, 5, 0, 1};

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

// The tag must have at most 4 characters and is filled up with zeros. The size counts its own four
// bytes but not the tag: 10 bytes of data store 14.
void PutSection(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data)
{
    char padded[4] = {};
    std::memcpy(padded, tag, std::strlen(tag));
    out.insert(out.end(), padded, padded + 4);
    PutU32(out, uint32_t(data.size() + 4));
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> WriteVersion1(const std::array<SJP6Face, 6>& faces)
{
    std::vector<uint8_t> out = {'J', 'P', '6', 0};
    PutU32(out, 0x10000);
    PutU32(out, 0);
    PutU32(out, 0);
    // The offset table follows 16 bytes of head and takes 24, so the first picture starts at byte
    // 40.
    const size_t offsets = out.size();
    out.resize(offsets + 24);
    for (int j = 0; j < 6; ++j) {
        // The offset has to be taken before the picture is appended, while the end of the buffer
        // is still its start.
        PatchU32(out, offsets + 4 * j, uint32_t(out.size()));
        const auto& jpeg = faces[kStoredFace1[j]].jpeg;
        out.insert(out.end(), jpeg.begin(), jpeg.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> WriteJP6(int32_t version, uint16_t width, uint16_t height,
                              const std::array<SJP6Face, 6>& faces)
{
    if (version == 0x10000)
        return WriteVersion1(faces);
    std::vector<uint8_t> out = {'J', 'P', '6', 0};
    PutU32(out, uint32_t(version));
    out.insert(out.end(), {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 24, 6});
    const size_t entries = out.size();
    // The head is 14 bytes and the table 96, so the first face starts at byte 110.
    out.resize(entries + 6 * 16);
    for (int e = 0; e < 6; ++e) {
        const SJP6Face& face = faces[kStoredFace2[e]];
        const size_t start = out.size();
        // The lowest version bit chooses tagged sections; without it the picture stands bare.
        if (version & 1) {
            PutSection(out, "JPG", face.jpeg);
            if (face.hasAlpha)
                PutSection(out, "AL", face.alphaRuns);
            if (face.hasDepth)
                PutSection(out, "ZBF", face.depth);
        } else {
            out.insert(out.end(), face.jpeg.begin(), face.jpeg.end());
        }
        // The low bits mark the entry's place in the file, not the cube face: entry 2 with depth
        // but no alpha gets 0x40 + 0x04 + 0x80 = 0xC4.
        const uint32_t flags = 0x40 | (1u << e) | (face.hasDepth ? 0x80 : 0) | (face.hasAlpha ? 0x100 : 0);
        const size_t at = entries + 16 * size_t(e);
        PatchU32(out, at, 16);
        PatchU32(out, at + 4, uint32_t(start));
        // With sections, this length includes their tags and sizes.
        PatchU32(out, at + 8, uint32_t(out.size() - start));
        PatchU32(out, at + 12, flags);
    }
    return out;
}

std::vector<uint8_t> EncodeJpegFace(const std::vector<uint8_t>& bgr, int32_t width, int32_t height, int quality)
{
    std::vector<uint8_t> jpeg;
    if (!Platform::EncodeJpegBgr(bgr.data(), width, height, size_t(width) * 3, quality, jpeg))
        throw std::runtime_error("JPEG encoding failed");
    return jpeg;
}

std::vector<uint8_t> MarkedFace(int32_t size, uint32_t rgb)
{
    std::vector<uint8_t> bgr(size_t(size) * size * 3);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = &bgr[(size_t(y) * size + x) * 3];
            // Halves round down, so a face of size 5 has a black mark of 2 x 2.
            const bool mark = x < size / 2 && y < size / 2;
            p[0] = mark ? 0 : uint8_t(rgb);
            p[1] = mark ? 0 : uint8_t(rgb >> 8);
            p[2] = mark ? 0 : uint8_t(rgb >> 16);
        }
    return bgr;
}

const std::array<uint32_t, 6> kJP6FaceColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

std::array<SJP6Face, 6> MarkedCubeFaces(int32_t size)
{
    std::array<SJP6Face, 6> faces;
    // Colour k belongs to cube face k; the file order comes in only when the faces are written.
    for (int k = 0; k < 6; ++k)
        faces[k].jpeg = EncodeJpegFace(MarkedFace(size, kJP6FaceColours[k]), size, size);
    return faces;
}
