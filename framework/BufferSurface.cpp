/*
 * Gives a surface its pixel memory, either allocated here or lent by the caller. The kSurfaceOwned
 * flag records which, and Create, Attach, Release and the destructor all go through FreeOwned
 * first, so an owned buffer is deleted before its pointer is replaced.
 */
#include "framework/BufferSurface.h"

#include <cstddef>

CBufferSurface::CBufferSurface(int32_t width, int32_t height, CPixelFormat format) { Create(width, height, format); }

CBufferSurface::CBufferSurface(int32_t width, int32_t height, CPixelFormat format, uint8_t* buffer) {
    Attach(width, height, format, buffer);
}

CBufferSurface::~CBufferSurface() { FreeOwned(); }

void CBufferSurface::Create(int32_t width, int32_t height, CPixelFormat format) {
    FreeOwned();
    Init(width, height, format, 0, Ondrel::kSurfaceOwned, 1);
    // Widened before multiplying, so the byte count is not limited to 32 bits.
    bits = new uint8_t[size_t(RowBytes()) * size_t(height)];
}

void CBufferSurface::Attach(int32_t width, int32_t height, CPixelFormat format, uint8_t* buffer) {
    FreeOwned();
    InitWithBits(width, height, format, 0, buffer, 0, 1);
}

void CBufferSurface::Release() {
    FreeOwned();
    Reset();
}

void CBufferSurface::FreeOwned() {
    if (flags & Ondrel::kSurfaceOwned) delete[] bits;
    bits = nullptr;
    // With the flag and pointer cleared, a repeated call deletes nothing.
    flags &= ~Ondrel::kSurfaceOwned;
}
