/*
 * Turns palette-indexed sprite frames into spans of display pixels and keeps recent results within
 * a byte budget. Decoding finds the frame through the file's table, then splits each row into
 * drawn spans that blitting and hit tests can walk. It does not repeat the format checks, so the
 * data must already have passed them. The cache pairs a list, most recently used first, with an
 * index into it, and the two must change together.
 */
#include "items/spr/SprFrameCache.h"

#include "framework/ByteReader.h"
#include "items/spr/SprFormat.h"

namespace {

uint32_t FrameOffset(std::span<const uint8_t> data, uint32_t frame)
{
    CByteReader in(data);
    in.Seek(SprFormat::kPaletteCountAt);
    const uint32_t paletteCount = in.ReadU16();
    // The table follows the header and the 4-byte palette entries: with 16 colours, frame 2 is at
    // 32 + 64 + 8 = 104. The frame number is not checked here.
    in.Seek(SprFormat::kHeaderSize + paletteCount * 4 + size_t(frame) * 4);
    return in.ReadU32();
}

// The three arrays grow together, so one span start is valid in all of them.
void AddPixel(SprDecodedPiece& piece, uint8_t index, std::span<const uint32_t> displayPalette,
              std::span<const uint8_t> paletteAlpha)
{
    piece.pixels.push_back(displayPalette[index]);
    piece.alpha.push_back(paletteAlpha[index]);
    piece.indices.push_back(index);
}

// A file run becomes spans of drawn pixels: alpha 0 entries are holes, and
// spans split where full alpha starts or stops.
void AddRun(SprDecodedPiece& piece, int32_t y, int32_t x, std::span<const uint8_t> run,
            std::span<const uint32_t> displayPalette, std::span<const uint8_t> paletteAlpha)
{
    SprSpan* open = nullptr;
    for (size_t i = 0; i < run.size(); ++i) {
        const uint8_t alpha = paletteAlpha[run[i]];
        if (alpha == 0) {
            open = nullptr;
            continue;
        }
        const bool opaque = alpha == 255;
        if (!open || open->opaque != opaque) {
            // For x = 5 and alphas 255, 255, 0, 128 this makes an opaque span at 5 of 2 pixels and
            // a blended one at 8 of 1. push_back may move the spans, so the pointer is taken again
            // after it.
            piece.spans.push_back({y, x + int32_t(i), 0, uint32_t(piece.pixels.size()), opaque});
            open = &piece.spans.back();
        }
        AddPixel(piece, run[i], displayPalette, paletteAlpha);
        ++open->count;
    }
}

SprDecodedPiece DecodePiece(CByteReader& in, size_t headerAt, std::span<const uint32_t> displayPalette,
                            std::span<const uint8_t> paletteAlpha)
{
    SprDecodedPiece piece;
    piece.headerAt = headerAt;
    piece.face = in.ReadU8();
    in.Skip(5);
    piece.width = in.ReadU16();
    piece.height = in.ReadU16();
    const uint32_t rowBytes = in.ReadU32();
    // The rows get a reader of their own, which leaves the outer one at the next piece header.
    CByteReader rows(in.ReadBytes(rowBytes));
    for (int32_t y = 0; y < piece.height; ++y) {
        piece.rowStarts.push_back(uint32_t(piece.spans.size()));
        const uint16_t runs = rows.ReadU16();
        int32_t x = 0;
        for (uint32_t run = 0; run < runs && rows.Ok(); ++run) {
            x += rows.ReadU8();
            const uint8_t count = rows.ReadU8();
            AddRun(piece, y, x, rows.ReadBytes(count), displayPalette, paletteAlpha);
            x += count;
        }
    }
    // One extra entry closes the last row, so row y is always the range from rowStarts[y] to
    // rowStarts[y + 1], empty for a blank row.
    piece.rowStarts.push_back(uint32_t(piece.spans.size()));
    return piece;
}

size_t PieceBytes(const SprDecodedPiece& piece)
{
    // Each pixel takes 6 bytes: 4 of colour, 1 of alpha and 1 of index.
    return sizeof piece + piece.spans.size() * sizeof(SprSpan) + piece.rowStarts.size() * 4 +
           piece.pixels.size() * 6;
}

}  // namespace

SprDecodedFrame DecodeSprFrame(std::span<const uint8_t> data, uint32_t frame, std::span<const uint32_t> displayPalette,
                               std::span<const uint8_t> paletteAlpha)
{
    SprDecodedFrame decoded;
    CByteReader in(data);
    in.Seek(FrameOffset(data, frame));
    const uint16_t pieces = in.ReadU16();
    in.Skip(2);
    for (uint32_t i = 0; i < pieces && in.Ok(); ++i) {
        decoded.pieces.push_back(DecodePiece(in, in.Position(), displayPalette, paletteAlpha));
        decoded.bytes += PieceBytes(decoded.pieces.back());
    }
    return decoded;
}

const SprDecodedFrame* CSprFrameCache::Find(uint32_t serial, uint32_t frame)
{
    const auto found = m_index.find(Key(serial, frame));
    if (found == m_index.end())
        return nullptr;
    // splice moves the entry to the front without invalidating list iterators, so the index stays
    // correct.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return &found->second->frame;
}

// Expects a key that is not cached yet, since each entry needs its own index slot. The returned
// reference lasts until the entry is evicted or the cache is cleared.
const SprDecodedFrame& CSprFrameCache::Insert(uint32_t serial, uint32_t frame, SprDecodedFrame decoded)
{
    m_bytes += decoded.bytes;
    m_entries.push_front({Key(serial, frame), std::move(decoded)});
    m_index[Key(serial, frame)] = m_entries.begin();
    // The oldest entries go first, but the new one stays even if it alone exceeds the budget,
    // because it is about to be returned.
    while (m_bytes > m_budget && m_entries.size() > 1) {
        m_bytes -= m_entries.back().frame.bytes;
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
    return m_entries.front().frame;
}

void CSprFrameCache::Clear()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}
