#pragma once
#include <cstdint>

#include "framework/Surface.h"

// A surface over one buffer in memory, owned or borrowed. Locking does nothing.
class CBufferSurface : public Ondrel::CSurface {
public:
    CBufferSurface() = default;
    // Owns a new buffer (not cleared) of width x height pixels.
    CBufferSurface(int32_t width, int32_t height, CPixelFormat format);
    // Borrows the caller's buffer, which it never frees.
    CBufferSurface(int32_t width, int32_t height, CPixelFormat format, uint8_t* buffer);
    ~CBufferSurface() override;

    void Create(int32_t width, int32_t height, CPixelFormat format);
    void Attach(int32_t width, int32_t height, CPixelFormat format, uint8_t* buffer);
    void Release();

private:
    void FreeOwned();
};
