#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Dirty tiles of one cube face: one 64-bit mask per pixel row, tile column c
// of a row being bit 63 - c. Sprites mark what they will cover; the covered
// tiles are saved before painting and put back after the frame.
class CTileMask {
public:
    static constexpr int32_t kTilesPerRow = 64;

    // Room for rows rows of width pixels, all clean. A tile is width / 64
    // pixels wide rounded up to a power of two (at least 1).
    void Init(int32_t width, int32_t rows);
    // Marks the tiles of the rectangle, bounds included; parts outside the
    // mask are dropped.
    void MarkRect(int32_t firstRow, int32_t lastRow, int32_t rightPixel, int32_t leftPixel);
    void Reset();

    bool IsDirty() const { return m_dirty; }
    int32_t FirstRow() const { return m_firstRow; }
    int32_t LastRow() const { return m_lastRow; }
    int32_t LeftPixel() const { return m_leftPixel; }
    int32_t RightPixel() const { return m_rightPixel; }
    int32_t TileWidth() const { return m_tileWidth; }
    int32_t RowCount() const { return int32_t(m_rows.size()); }
    uint64_t RowMask(int32_t row) const { return m_rows[size_t(row)]; }

private:
    void ResetBounds();

    std::vector<uint64_t> m_rows;
    int32_t m_firstRow = INT32_MAX;
    int32_t m_lastRow = INT32_MIN;
    int32_t m_rightPixel = INT32_MIN;
    int32_t m_leftPixel = INT32_MAX;
    int32_t m_tileWidth = 1;
    int32_t m_lastPixel = -1;
    bool m_dirty = false;
};
