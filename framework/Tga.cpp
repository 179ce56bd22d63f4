/*
 * Reads and writes TGA pictures through standard streams. A read goes forward through
 * TgaReadHeader, then the colour map, then TgaReadPixels, which checks type, depth and size before
 * raw rows or run-length packets are copied into the surface. Each step relies on the stream
 * standing where the former left it. The pixel copiers check no bounds of the surface themselves,
 * so they must be reached through TgaReadPixels. TgaWrite converts to one of two formats and
 * writes header and pixels uncompressed.
 */
#include "framework/Tga.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "framework/PixelConversion.h"

using Ondrel::CSurface;

namespace {

constexpr uint8_t kTopDown = 0x20;
constexpr uint8_t kRunPacket = 0x80;

bool IsColorMapped(const TgaHeader& header) { return header.imageType == 1 || header.imageType == 9; }
bool IsRunLength(const TgaHeader& header) { return header.imageType == 9 || header.imageType == 10; }
// Rounds up to whole bytes: 15 bits give 22 / 8 = 2, 24 bits give 31 / 8 = 3.
int BytesOf(int bits) { return (bits + 7) / 8; }

bool Skip(std::istream& in, std::streamsize count) {
    if (count <= 0) return true;
    in.ignore(count);
    // ignore stops early at the end of the stream, so the count it reached is what shows a short
    // file.
    return in.gcount() == count;
}

// Hands out the stream's bytes from blocks of 64 KB; gives back what it read
// ahead when it is done, so the stream stands after the last byte taken.
class CBlockInput {
public:
    explicit CBlockInput(std::istream& in) : m_in(in), m_buffer(kBlockBytes) {}
    ~CBlockInput() {
        const std::streamoff unused = std::streamoff(m_end - m_position);
        if (unused == 0) return;
        // A refill that met the end of the stream has set its failure bits, and seekg would not
        // move until they are cleared. With 65536 bytes read and 1000 taken, the stream goes back
        // 64536.
        m_in.clear();
        m_in.seekg(-unused, std::ios::cur);
    }

    // The next count bytes, or null at the end of the stream.
    const uint8_t* Take(size_t count) {
        // The pointer holds only until the next Take, which may move the buffer's bytes. count
        // must not exceed kBlockBytes; the largest request here is 128 pixels of 4 bytes, 512
        // bytes.
        if (m_end - m_position < count && !Refill(count)) return nullptr;
        const uint8_t* bytes = m_buffer.data() + m_position;
        m_position += count;
        return bytes;
    }

private:
    static constexpr size_t kBlockBytes = 65536;

    bool Refill(size_t count) {
        // The untaken bytes move to the front first, so a packet that straddles two blocks still
        // comes out in one piece.
        const size_t kept = m_end - m_position;
        std::memmove(m_buffer.data(), m_buffer.data() + m_position, kept);
        m_position = 0;
        m_end = kept;
        m_in.read(reinterpret_cast<char*>(m_buffer.data() + kept), std::streamsize(kBlockBytes - kept));
        m_end += size_t(m_in.gcount());
        return m_end >= count;
    }

    std::istream& m_in;
    std::vector<uint8_t> m_buffer;
    size_t m_position = 0;
    size_t m_end = 0;
};

// Walks the surface rows in the file's order.
class CRowCursor {
public:
    CRowCursor(CSurface& surface, const TgaHeader& header)
        : m_surface(surface), m_height(header.height), m_topDown((header.descriptor & kTopDown) != 0) {}

    // Bottom-up files store the last row first: with height 480, stored row 0 lands in row 479.
    // The height is the image's, so in a taller surface the picture fills the top rows.
    uint8_t* Row(int32_t stored) const { return m_surface.Row(m_topDown ? stored : m_height - 1 - stored); }

private:
    CSurface& m_surface;
    int32_t m_height;
    bool m_topDown;
};

bool ReadRawRows(std::istream& in, const TgaHeader& header, CSurface& surface, int pixelBytes) {
    const CRowCursor rows(surface, header);
    // Reading one row at a time keeps to the image's width even where the surface rows are longer.
    const std::streamsize rowBytes = std::streamsize(header.width) * pixelBytes;
    for (int32_t y = 0; y < header.height; ++y) {
        in.read(reinterpret_cast<char*>(rows.Row(y)), rowBytes);
        if (in.gcount() != rowBytes) return false;
    }
    return true;
}

// Decodes the packets straight into the surface rows; a packet running past the
// image is cut at its end.
template <int N>
bool DecodeRuns(std::istream& in, const TgaHeader& header, CSurface& surface) {
    const CRowCursor rows(surface, header);
    CBlockInput input(in);
    int32_t y = 0, x = 0;
    uint8_t* row = rows.Row(0);
    const auto advance = [&] {
        if (++x < header.width) return;
        x = 0;
        // Past the last row the pointer is left alone, so no row outside the image is asked for.
        if (++y < header.height) row = rows.Row(y);
    };
    while (y < header.height) {
        const uint8_t* packet = input.Take(1);
        if (packet == nullptr) return false;
        // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02
        // announces 3 separate pixels. Both values are taken out here because the next Take may
        // overwrite the byte behind packet.
        const int count = (*packet & 0x7F) + 1;
        const bool repeat = (*packet & kRunPacket) != 0;
        // Taken whole even when the image ends within the packet, so the stream ends up behind it.
        const uint8_t* pixels = input.Take(size_t(repeat ? 1 : count) * N);
        if (pixels == nullptr) return false;
        // A packet may run over the end of a row; advance then changes rows in mid-packet.
        for (int i = 0; i < count && y < header.height; ++i, advance())
            std::memcpy(row + ptrdiff_t(x) * N, repeat ? pixels : pixels + i * N, N);
    }
    return true;
}

bool ReadRuns(std::istream& in, const TgaHeader& header, CSurface& surface, int pixelBytes) {
    switch (pixelBytes) {
    case 1: return DecodeRuns<1>(in, header, surface);
    case 2: return DecodeRuns<2>(in, header, surface);
    case 3: return DecodeRuns<3>(in, header, surface);
    // TgaReadPixels admits only pixels of 1 to 4 bytes, so 4 is what remains here.
    default: return DecodeRuns<4>(in, header, surface);
    }
}

void PutWord(uint8_t* p, uint16_t value) {
    // Low byte first: 640, or 0x0280, becomes 0x80, 0x02.
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

}  // namespace

bool TgaReadHeader(std::istream& in, TgaHeader& header) {
    uint8_t bytes[kTgaHeaderBytes];
    in.read(reinterpret_cast<char*>(bytes), kTgaHeaderBytes);
    if (in.gcount() != kTgaHeaderBytes) {
        LogMessage("TGA : truncated header");
        return false;
    }
    // The reads follow the order of the fields in the file, so none may be moved or left out, even
    // where its value goes unused.
    CByteReader fields(bytes, sizeof bytes);
    header.idLength = fields.ReadU8();
    header.colorMapType = fields.ReadU8();
    header.imageType = fields.ReadU8();
    header.colorMapFirst = fields.ReadU16();
    header.colorMapLength = fields.ReadU16();
    header.colorMapEntrySize = fields.ReadU8();
    header.xOrigin = fields.ReadU16();
    header.yOrigin = fields.ReadU16();
    header.width = fields.ReadU16();
    header.height = fields.ReadU16();
    header.pixelDepth = fields.ReadU8();
    header.descriptor = fields.ReadU8();
    // An identification of 10 bytes and an unused map of 256 entries of 24 bits make 10 + 768 =
    // 778 bytes to skip.
    std::streamsize skipped = header.idLength;
    // A true-colour image may carry a colour map that nothing reads.
    if (!IsColorMapped(header) && header.colorMapType != 0)
        skipped += std::streamsize(header.colorMapLength) * BytesOf(header.colorMapEntrySize);
    if (!Skip(in, skipped)) {
        LogMessage("TGA : truncated file");
        return false;
    }
    return true;
}

CPixelFormat TgaPixelFormat(const TgaHeader& header) {
    switch (header.pixelDepth) {
    case 8: return CPixelFormat::kP8;
    case 15:
    // The announced colour map, not the image type, decides between the two formats.
    case 16: return header.colorMapType != 0 ? CPixelFormat::kP16 : CPixelFormat::kX1R5G5B5;
    case 24: return CPixelFormat::kR8G8B8;
    case 32: return CPixelFormat::kA8R8G8B8;
    default: return CPixelFormat::kUnknown;
    }
}

CPixelFormat TgaColorMapFormat(const TgaHeader& header) {
    switch (header.colorMapEntrySize) {
    case 8: return CPixelFormat::kR3G3B2;
    case 15:
    case 16: return CPixelFormat::kX1R5G5B5;
    case 24: return CPixelFormat::kR8G8B8;
    case 32: return CPixelFormat::kA8R8G8B8;
    default: return CPixelFormat::kUnknown;
    }
}

bool TgaReadColorMap(std::istream& in, const TgaHeader& header, CSurface& palette) {
    if (!IsColorMapped(header)) return true;
    const int entryBytes = BytesOf(header.colorMapEntrySize);
    if (TgaColorMapFormat(header) == CPixelFormat::kUnknown || palette.BytesPerPixel() != entryBytes ||
        palette.bits == nullptr) {
        LogMessage("TGA : unsupported colour map entry size %d", header.colorMapEntrySize);
        return false;
    }
    const int32_t first = header.colorMapFirst;
    // A palette of 256 entries with first 250 and length 10 takes 6 entries and leaves 4 to skip;
    // a first index past the palette leaves negative room, clamped to 0.
    const int32_t stored = std::clamp(PaletteEntryCount(palette) - first, 0, int32_t(header.colorMapLength));
    const std::streamsize storedBytes = std::streamsize(stored) * entryBytes;
    in.read(reinterpret_cast<char*>(palette.bits + ptrdiff_t(first) * entryBytes), storedBytes);
    // The surplus entries are passed over so that the stream reaches the pixels.
    if (in.gcount() != storedBytes ||
        !Skip(in, std::streamsize(header.colorMapLength - stored) * entryBytes)) {
        LogMessage("TGA : truncated colour map");
        return false;
    }
    return true;
}

bool TgaReadPixels(std::istream& in, const TgaHeader& header, CSurface& surface) {
    if (header.imageType != 1 && header.imageType != 2 && !IsRunLength(header)) {
        LogMessage("TGA : unsupported image type %d", header.imageType);
        return false;
    }
    const int pixelBytes = BytesOf(header.pixelDepth);
    if (TgaPixelFormat(header) == CPixelFormat::kUnknown || surface.BytesPerPixel() != pixelBytes) {
        LogMessage("TGA : unsupported pixel depth %d", header.pixelDepth);
        return false;
    }
    // The copiers go by the header's width and height alone, so the surface must be found large
    // enough first.
    if (surface.width < header.width || surface.height < header.height ||
        (surface.bits == nullptr && header.width > 0 && header.height > 0)) {
        LogMessage("TGA : image %dx%d does not fit its surface", header.width, header.height);
        return false;
    }
    // DecodeRuns writes a pixel before it looks at the width, so an empty image must not get
    // there.
    if (header.width == 0 || header.height == 0) return true;
    const bool complete = IsRunLength(header) ? ReadRuns(in, header, surface, pixelBytes)
                                              : ReadRawRows(in, header, surface, pixelBytes);
    if (!complete) LogMessage("TGA : truncated pixel data");
    return complete;
}

bool TgaRead(std::istream& in, CSurface& surface) {
    TgaHeader header;
    return TgaReadHeader(in, header) && TgaReadPixels(in, header, surface);
}

bool TgaReadWithColorMap(std::istream& in, CSurface& surface, CSurface& palette) {
    TgaHeader header;
    // Each && stops the chain at the first failure, before the next reader starts from a wrong
    // position.
    return TgaReadHeader(in, header) && TgaReadColorMap(in, header, palette) && TgaReadPixels(in, header, surface);
}

bool TgaLoad(std::istream& in, CMipSurface& image, CMipSurface& palette) {
    TgaHeader header;
    if (!TgaReadHeader(in, header)) return false;
    const CPixelFormat format = TgaPixelFormat(header);
    if (format == CPixelFormat::kUnknown) {
        LogMessage("TGA : unsupported pixel depth %d", header.pixelDepth);
        return false;
    }
    // Checked before Create, so that a damaged header cannot ask for a huge allocation.
    if (header.width > kTgaMaxSide || header.height > kTgaMaxSide) {
        LogMessage("TGA : image %dx%d too large", header.width, header.height);
        return false;
    }
    if (format.Has(kPixelPalette)) {
        // First 200 and length 100 give 300 entries; a smaller map still gets 256, so that any
        // 8-bit index finds an entry.
        const int32_t entries = std::max(256, header.colorMapFirst + header.colorMapLength);
        palette.Create(entries, 1, TgaColorMapFormat(header), 0, 1);
        std::memset(palette.bits, 0, palette.LevelBytes(0));
        CSurface::CScopedLock lock(palette, Ondrel::kSurfaceLockTarget);
        if (!TgaReadColorMap(in, header, palette)) return false;
    }
    image.Create(header.width, header.height, format, 0, 1);
    CSurface::CScopedLock lock(image, Ondrel::kSurfaceLockTarget);
    return TgaReadPixels(in, header, image);
}

bool TgaWrite(std::ostream& out, CSurface& surface) {
    const bool wide = surface.format.BitsPerPixel() >= 24;
    CMipSurface copy(surface.width, surface.height, wide ? CPixelFormat::kA8R8G8B8 : CPixelFormat::kX1R5G5B5, 0, 1);
    // A source that no conversion covers gives black, never stale memory.
    std::memset(copy.bits, 0, copy.LevelBytes(0));
    CSurface::Convert(copy, surface);

    uint8_t header[kTgaHeaderBytes] = {};
    header[2] = 2;
    PutWord(header + 12, uint16_t(surface.width));
    PutWord(header + 14, uint16_t(surface.height));
    header[16] = wide ? 32 : 16;
    // The flag matches the copy's rows, which go out from the top down as they lie in memory.
    header[17] = kTopDown;
    CSurface::CScopedLock lock(copy, Ondrel::kSurfaceLockSource);
    out.write(reinterpret_cast<const char*>(header), kTgaHeaderBytes);
    out.write(reinterpret_cast<const char*>(copy.bits), std::streamsize(copy.LevelBytes(0)));
    // Stream errors stick, so this one test covers both writes.
    return bool(out);
}
