#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <unordered_map>
#include <vector>

// A horizontal run of drawn pixels of a decoded piece.
struct SprSpan {
    int32_t y = 0;
    int32_t x = 0;
    int32_t count = 0;
    uint32_t start = 0;   // first pixel in the piece's pixel arrays
    bool opaque = false;  // every pixel of the run has full alpha
};

// One piece of a frame, decoded for drawing: its runs in row order with the
// pixels in the display's layout, their alpha and their palette indexes (for
// texture texels).
struct SprDecodedPiece {
    int32_t face = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t headerAt = 0;                // where the piece's offset lives in the data
    std::vector<SprSpan> spans;
    std::vector<uint32_t> rowStarts;    // height + 1 entries into spans
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> indices;
};

struct SprDecodedFrame {
    std::vector<SprDecodedPiece> pieces;
    size_t bytes = 0;
};

// Decodes one frame of validated data; displayPalette gives the display pixel
// of each palette index, paletteAlpha its alpha.
SprDecodedFrame DecodeSprFrame(std::span<const uint8_t> data, uint32_t frame, std::span<const uint32_t> displayPalette,
                               std::span<const uint8_t> paletteAlpha);

// Decoded frames keyed by load serial and frame, the least recently used
// dropped beyond a byte budget (a caller frees its data without telling the
// library, so frames of freed data age out here or go with a flush).
class CSprFrameCache {
public:
    explicit CSprFrameCache(size_t budget) : m_budget(budget) {}

    const SprDecodedFrame* Find(uint32_t serial, uint32_t frame);
    const SprDecodedFrame& Insert(uint32_t serial, uint32_t frame, SprDecodedFrame decoded);
    void Clear();
    size_t Bytes() const { return m_bytes; }
    size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        uint64_t key;
        SprDecodedFrame frame;
    };
    static uint64_t Key(uint32_t serial, uint32_t frame) { return uint64_t(serial) << 32 | frame; }

    size_t m_budget;
    size_t m_bytes = 0;
    std::list<Entry> m_entries;  // most recently used first
    std::unordered_map<uint64_t, std::list<Entry>::iterator> m_index;
};
