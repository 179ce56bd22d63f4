#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/BufferSurface.h"
#include "framework/Surface.h"

// A surface in memory owning one block for the image and its chain of smaller
// mip levels (each a quarter of the one before). Level 0 starts on a 64-byte
// boundary; locking a level makes width, height, pitch and bits describe it.
class CMipSurface : public Ondrel::CSurface {
public:
    CMipSurface() = default;
    // A negative pitch stores the rows bottom-up (one level only).
    CMipSurface(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, int32_t mipCount);
    // One level holding a side image of its own format in front of the main image.
    CMipSurface(int32_t width, int32_t height, CPixelFormat format, int32_t sideWidth, int32_t sideHeight,
                CPixelFormat sideFormat);
    ~CMipSurface() override = default;

    void Create(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, int32_t mipCount);
    void CreateWithSide(int32_t width, int32_t height, CPixelFormat format, int32_t sideWidth, int32_t sideHeight,
                        CPixelFormat sideFormat);
    // Allocates the block for the current size, format, pitch and levels (not cleared).
    void Allocate();
    // Frees the block; width, height, format and level count stay.
    void Release();

    void VirtualLock(int32_t level) override;
    void VirtualUnlock() override;

    // Byte size of one level of the chain, and its offset from the aligned start.
    size_t LevelBytes(int32_t level) const;
    size_t LevelOffset(int32_t level) const;
    // Start of level 0, 64-byte aligned (the first row in memory with a negative pitch).
    uint8_t* AlignedStart() const { return m_alignedStart; }
    CBufferSurface& Side() { return m_side; }

private:
    static constexpr size_t kAlignment = 64;

    std::unique_ptr<uint8_t[]> m_block;
    uint8_t* m_alignedStart = nullptr;
    CBufferSurface m_side;
    bool m_levelSaved = false;
    uint8_t* m_savedBits = nullptr;
    int32_t m_savedWidth = 0;
    int32_t m_savedHeight = 0;
};
