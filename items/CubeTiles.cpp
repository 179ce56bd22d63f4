/*
 * Copies the pixels under dirty tiles into one buffer and later puts them back. The buffer records
 * no positions: both passes walk the runs through ForEachRun, and its fixed order alone matches
 * bytes to pixels. The masks and faces must therefore be the same in CollectRuns and the CopyRuns
 * that follows.
 */
#include "items/CubeTiles.h"

#include "framework/Surface.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// Calls visit(pixels, byteCount) for every run of dirty tiles, face by face and
// row by row, each row's runs from bit 0 upwards. Runs are clipped to the
// face, whose size may be under the mask's.
template <typename Visit>
void CCubeTiles::ForEachRun(const Masks& masks, const Faces& faces, Visit visit)
{
    for (size_t k = 0; k < masks.size(); ++k) {
        const CTileMask& mask = masks[k];
        Ondrel::CSurface* face = faces[k];
        if (!mask.IsDirty() || face == nullptr || face->bits == nullptr)
            continue;
        const int32_t bytesPerPixel = face->format.BitsPerPixel() / 8;
        const int32_t lastRow = std::min(mask.LastRow(), face->height - 1);
        for (int32_t row = mask.FirstRow(); row <= lastRow; ++row) {
            uint64_t bits = mask.RowMask(row);
            int32_t bit = 0;
            while (bits != 0) {
                // Bits 0110 give a skip of 1 and a length of 2: tiles kTilesPerRow - 3 and
                // kTilesPerRow - 2, since bit 0 is the rightmost tile.
                const int32_t skip = std::countr_zero(bits);
                bits >>= skip;
                bit += skip;
                const int32_t length = std::countr_one(bits);
                // Shifting a 64-bit value by 64 is undefined, so a full row ends the loop
                // explicitly.
                bits = length == 64 ? 0 : bits >> length;
                const int32_t first = (CTileMask::kTilesPerRow - bit - length) * mask.TileWidth();
                const int32_t end = std::min((CTileMask::kTilesPerRow - bit) * mask.TileWidth(), face->width);
                bit += length;
                // A run wholly to the right of a narrower face is empty after clipping.
                if (first < end)
                    visit(face->PixelAt(first, row), size_t(end - first) * size_t(bytesPerPixel));
            }
        }
    }
}

void CCubeTiles::Grow(size_t needed)
{
    const size_t old = m_buffer.size();
    // Grows by whole steps, always at least one: from 4096, a need of 4097 gives 8192 and a need
    // of 8192 gives 12288.
    if (needed > old)
        m_buffer.resize(old + (needed - old) / kBufferStep * kBufferStep + kBufferStep);
}

void CCubeTiles::CollectRuns(const Masks& masks, const Faces& faces)
{
    if (m_buffer.empty())
        m_buffer.resize(kBufferStep);
    size_t position = 0;
    ForEachRun(masks, faces, [&](const uint8_t* pixels, size_t bytes) {
        // Growing may move the buffer, so its address is taken again for each copy.
        Grow(position + bytes);
        std::memcpy(m_buffer.data() + position, pixels, bytes);
        position += bytes;
    });
}

void CCubeTiles::CopyRuns(const Masks& masks, const Faces& faces)
{
    size_t position = 0;
    ForEachRun(masks, faces, [&](uint8_t* pixels, size_t bytes) {
        // Masks marked after the collection: nothing more is put back.
        if (position > m_buffer.size() || bytes > m_buffer.size() - position) {
            // This position fails the test for every later run too, so a shorter one cannot be
            // filled from the wrong place.
            position = SIZE_MAX;
            return;
        }
        std::memcpy(pixels, m_buffer.data() + position, bytes);
        position += bytes;
    });
}
