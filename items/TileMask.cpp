/*
 * Turns pixel rectangles into bits of per-row masks and keeps the bounds of everything marked, so
 * that readers and Reset need to visit only the touched rows. Init must come first, as it sets the
 * sizes that MarkRect clips to.
 */
#include "items/TileMask.h"

#include <algorithm>
#include <bit>

void CTileMask::Init(int32_t width, int32_t rows)
{
    m_rows.assign(size_t(std::max(rows, 0)), 0);
    ResetBounds();
    const uint32_t perTile = uint32_t(std::max(width, 0)) / kTilesPerRow;
    m_tileWidth = int32_t(std::bit_ceil(std::max(perTile, 1u)));
    m_lastPixel = width - 1;
}

void CTileMask::MarkRect(int32_t firstRow, int32_t lastRow, int32_t rightPixel, int32_t leftPixel)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, RowCount() - 1);
    leftPixel = std::max(leftPixel, 0);
    // Small widths can exceed 64 tiles: 100 pixels give a tile width of 1, so marks stop at pixel
    // 63.
    rightPixel = std::min(rightPixel, std::min(m_lastPixel, kTilesPerRow * m_tileWidth - 1));
    if (firstRow > lastRow || leftPixel > rightPixel)
        return;
    m_firstRow = std::min(m_firstRow, firstRow);
    m_lastRow = std::max(m_lastRow, lastRow);
    m_leftPixel = std::min(m_leftPixel, leftPixel);
    m_rightPixel = std::max(m_rightPixel, rightPixel);
    m_dirty = true;
    const int32_t firstColumn = leftPixel / m_tileWidth;
    const int32_t lastColumn = rightPixel / m_tileWidth;
    // Columns first..last are bits 63 - last .. 63 - first.
    const int32_t count = lastColumn - firstColumn + 1;
    // Shifting by 64 is undefined, hence the full-row case. With 16-pixel tiles, pixels 20 to 50
    // are columns 1 to 3: count 3, ones 7, shifted by 60 to bits 60 to 62.
    const uint64_t ones = count == kTilesPerRow ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    const uint64_t bits = ones << (kTilesPerRow - 1 - lastColumn);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        m_rows[size_t(row)] |= bits;
}

void CTileMask::Reset()
{
    // Clean bounds are no valid row range, so the fill depends on the dirty flag.
    if (m_dirty)
        std::fill(m_rows.begin() + m_firstRow, m_rows.begin() + m_lastRow + 1, 0);
    ResetBounds();
}

void CTileMask::ResetBounds()
{
    // Inverted limits let the first marked rectangle set all four bounds through min and max.
    m_firstRow = INT32_MAX;
    m_lastRow = INT32_MIN;
    m_rightPixel = INT32_MIN;
    m_leftPixel = INT32_MAX;
    m_dirty = false;
}
