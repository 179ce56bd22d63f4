/*
 * Copies pixels between two surfaces in software without converting formats. The constructors
 * record the rectangles and the surface limits, and Run picks a direct copy for equal sizes or a
 * nearest-neighbour stretch for different ones. Both paths clip first, then lock target and source
 * through scoped guards, and only then look at the pixel pointers. Cases that cannot be copied end
 * silently, with no result to tell the caller.
 */
#include "framework/SurfaceBlit.h"

#include <algorithm>
#include <cstring>

using Ondrel::CSurface;

namespace {

// The whole surface, or nothing for a format without per-pixel access.
CViewport WholeSurface(const CSurface& surface) {
    return surface.format.Has(kPixelCompressed) ? CViewport() : surface.Bounds();
}

// N is the pixel size in bytes, fixed at compile time so that each memcpy has a constant length.
template <int N>
void StretchRows(CSurface& target, const CSurface& source, const CViewport& clippedTarget,
                 const CViewport& targetRect, const CViewport& sourceRect, const CViewport& sourceClip,
                 uint32_t stepX, uint32_t stepY) {
    for (int32_t y = clippedTarget.top; y <= clippedTarget.bottom; ++y) {
        // The offset is measured from the unclipped targetRect, so clipping does not shift the
        // sampled picture. Stretching 4 rows to 8 gives stepY 32768; target offset 3 gives 98304,
        // whose upper 16 bits select source row 1.
        const uint32_t v = uint32_t(y - targetRect.top) * stepY + uint32_t(sourceRect.top) * 65536u;
        const int32_t row = std::clamp(int32_t(v >> 16), sourceClip.top, sourceClip.bottom);
        const uint8_t* from = source.Row(row);
        uint8_t* to = target.PixelAt(clippedTarget.left, y);
        uint32_t u = uint32_t(clippedTarget.left - targetRect.left) * stepX + uint32_t(sourceRect.left) * 65536u;
        for (int32_t x = clippedTarget.left; x <= clippedTarget.right; ++x, u += stepX, to += N) {
            // sourceRect may reach beyond the surface; the clamp repeats an edge column instead of
            // reading outside.
            const int32_t column = std::clamp(int32_t(u >> 16), sourceClip.left, sourceClip.right);
            std::memcpy(to, from + ptrdiff_t(column) * N, N);
        }
    }
}

}  // namespace

// Whole surfaces of different sizes are therefore stretched to fit, not cropped.
CSurfaceBlit::CSurfaceBlit(CSurface& target, CSurface& source, uint32_t flags)
    : CSurfaceBlit(target, WholeSurface(target), source, WholeSurface(source), flags) {}

CSurfaceBlit::CSurfaceBlit(CSurface& target, const CViewport& targetRect, CSurface& source,
                           const CViewport& sourceRect, uint32_t flags)
    : m_sourceFormat(source.format),
      m_source(source),
      m_sourceRect(sourceRect),
      m_sourceClip(WholeSurface(source)),
      m_targetFormat(target.format),
      m_target(target),
      m_targetRect(targetRect),
      m_targetClip(WholeSurface(target)),
      m_flags(flags) {}

void CSurfaceBlit::Run() {
    // Inverted rectangles would give a division by zero or a huge step.
    if (m_targetRect.IsEmpty() || m_sourceRect.IsEmpty()) return;
    if (!CViewport::Intersect(m_targetRect, m_targetClip).second) return;
    // The choice uses the full rectangles, because clipping first would change the scale.
    if (m_sourceRect.Width() == m_targetRect.Width() && m_sourceRect.Height() == m_targetRect.Height())
        RunOneToOne();
    else
        RunStretched();
}

void CSurfaceBlit::RunOneToOne() {
    // Cut both rectangles by what falls outside either surface.
    const int32_t topCut = std::max({0, m_targetClip.top - m_targetRect.top, m_sourceClip.top - m_sourceRect.top});
    // One cut serves both rectangles so that their pixels stay paired. With both clips starting at
    // 0, a target left of -3 and a source left of -5 give a cut of 5: the copy starts at target
    // column 2 and source column 0.
    const int32_t leftCut =
        std::max({0, m_targetClip.left - m_targetRect.left, m_sourceClip.left - m_sourceRect.left});
    // These cuts are zero or negative, so adding them pulls the far edges inwards.
    const int32_t bottomCut =
        std::min({0, m_targetClip.bottom - m_targetRect.bottom, m_sourceClip.bottom - m_sourceRect.bottom});
    const int32_t rightCut =
        std::min({0, m_targetClip.right - m_targetRect.right, m_sourceClip.right - m_sourceRect.right});
    m_clippedTarget = CViewport(m_targetRect.left + leftCut, m_targetRect.top + topCut, m_targetRect.right + rightCut,
                                m_targetRect.bottom + bottomCut);
    m_clippedSource = CViewport(m_sourceRect.left + leftCut, m_sourceRect.top + topCut, m_sourceRect.right + rightCut,
                                m_sourceRect.bottom + bottomCut);
    if (m_clippedSource.IsEmpty()) return;

    CSurface::CScopedLock targetLock(m_target, Ondrel::kSurfaceLockTarget);
    // If source and target are the same surface, this guard finds it locked already and leaves the
    // unlocking to targetLock.
    CSurface::CScopedLock sourceLock(m_source, Ondrel::kSurfaceLockSource);
    if (m_sourceFormat != m_targetFormat && !(m_flags & kRawCopy)) return;
    if (m_target.bits == nullptr || m_source.bits == nullptr) return;
    // A raw copy of a wider source pixel may not overrun the target's rows.
    const size_t pixelBytes = size_t(std::min(m_source.BytesPerPixel(), m_target.BytesPerPixel()));
    const size_t rowBytes = size_t(m_clippedSource.Width()) * pixelBytes;
    if (rowBytes == 0) return;
    // A single block copy needs rows without gaps, both surfaces fully covered and equal pixel
    // sizes; otherwise the row starts would drift apart.
    const bool whole = m_source.pitch == m_source.width && m_target.pitch == m_target.width &&
                       m_clippedSource == m_sourceClip && m_clippedTarget == m_targetClip &&
                       m_source.BytesPerPixel() == m_target.BytesPerPixel();
    if (whole) {
        std::memcpy(m_target.bits, m_source.bits, rowBytes * size_t(m_clippedSource.Height()));
        return;
    }
    for (int32_t y = 0; y < m_clippedSource.Height(); ++y)
        std::memcpy(m_target.PixelAt(m_clippedTarget.left, m_clippedTarget.top + y),
                    m_source.PixelAt(m_clippedSource.left, m_clippedSource.top + y), rowBytes);
}

void CSurfaceBlit::RunStretched() {
    m_clippedTarget = CViewport::Intersect(m_targetRect, m_targetClip).first;
    // Run has ruled out empty rectangles, so the divisors are not zero. The shift fits for sizes
    // below 65536. Going from 100 to 300 columns gives 21845, rounded down, so the last offset,
    // 299, samples column 99 and stays inside.
    m_stepX = (uint32_t(m_sourceRect.Width()) << 16) / uint32_t(m_targetRect.Width());
    m_stepY = (uint32_t(m_sourceRect.Height()) << 16) / uint32_t(m_targetRect.Height());
    // Samples are kept inside the source surface.
    if (!CViewport::Intersect(m_sourceRect, m_sourceClip).second) return;

    CSurface::CScopedLock targetLock(m_target, Ondrel::kSurfaceLockTarget);
    CSurface::CScopedLock sourceLock(m_source, Ondrel::kSurfaceLockSource);
    // kRawCopy has no effect when stretching: the formats must match.
    if (m_sourceFormat != m_targetFormat || m_target.bits == nullptr || m_source.bits == nullptr) return;
    const auto stretch = [&](auto run) {
        run(m_target, m_source, m_clippedTarget, m_targetRect, m_sourceRect, m_sourceClip, m_stepX, m_stepY);
    };
    // Other pixel sizes copy nothing.
    switch (m_sourceFormat.BitsPerPixel()) {
    case 8: stretch(StretchRows<1>); break;
    case 16: stretch(StretchRows<2>); break;
    case 24: stretch(StretchRows<3>); break;
    case 32: stretch(StretchRows<4>); break;
    }
}
