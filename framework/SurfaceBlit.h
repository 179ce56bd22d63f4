#pragma once
#include <cstdint>

#include "framework/Surface.h"

// One software copy between two surfaces: 1:1 with clipping, or stretched by
// nearest-neighbour sampling stepped in 16.16 fixed point.
class CSurfaceBlit {
public:
    enum : uint32_t { kRawCopy = 0x1 };  // copy bytes even when the formats differ

    CSurfaceBlit(Ondrel::CSurface& target, Ondrel::CSurface& source, uint32_t flags);
    CSurfaceBlit(Ondrel::CSurface& target, const CViewport& targetRect, Ondrel::CSurface& source,
                 const CViewport& sourceRect, uint32_t flags);

    void Run();

    uint32_t StepX() const { return m_stepX; }
    uint32_t StepY() const { return m_stepY; }

private:
    void RunOneToOne();
    void RunStretched();

    CPixelFormat m_sourceFormat;
    Ondrel::CSurface& m_source;
    CViewport m_sourceRect;
    CViewport m_sourceClip;
    CViewport m_clippedSource;
    CPixelFormat m_targetFormat;
    Ondrel::CSurface& m_target;
    CViewport m_targetRect;
    CViewport m_targetClip;
    CViewport m_clippedTarget;
    uint32_t m_stepX = 0;
    uint32_t m_stepY = 0;
    uint32_t m_flags;
};
