/*
 * Keeps a surface's description and lock state; Lock and Unlock update flags and call virtual
 * hooks that derived classes may override, and CScopedLock pairs the two calls.
 */
#include "framework/Surface.h"

namespace Ondrel {

CSurface::CSurface(int32_t width, int32_t height, CPixelFormat format, int32_t pitch, uint32_t flags,
                   int32_t mipCount) {
    Init(width, height, format, pitch, flags, mipCount);
}

void CSurface::Init(int32_t width_, int32_t height_, CPixelFormat format_, int32_t pitch_, uint32_t flags_,
                    int32_t mipCount_) {
    flags = flags_;
    width = width_;
    height = height_;
    format = format_;
    mipCount = mipCount_;
    pitch = (mipCount_ > 1 || pitch_ == 0) ? width_ : pitch_;
    bits = nullptr;
}

void CSurface::InitWithBits(int32_t width_, int32_t height_, CPixelFormat format_, int32_t pitch_, uint8_t* bits_,
                            uint32_t flags_, int32_t mipCount_) {
    // Init sets bits to null, so the pointer has to be stored afterwards.
    Init(width_, height_, format_, pitch_, flags_, mipCount_);
    bits = bits_;
}

void CSurface::Reset() {
    // Nothing is freed here, and kSurfaceOwned is cleared too.
    bits = nullptr;
    pitch = 0;
    flags = 0;
}

void CSurface::Lock(uint32_t lockBit) {
    flags |= lockBit;
    VirtualLock(0);
}

void CSurface::Unlock() {
    flags &= kSurfaceUnlockMask;
    VirtualUnlock();
}

// m_locked records whether this guard took the lock. A nested guard must not call Unlock, which
// would clear the outer caller's bits as well.
CSurface::CScopedLock::CScopedLock(CSurface& surface, uint32_t lockBit)
    : m_surface(surface), m_locked(!surface.IsLocked()) {
    if (m_locked) m_surface.Lock(lockBit);
}

CSurface::CScopedLock::~CScopedLock() {
    if (m_locked) m_surface.Unlock();
}

}  // namespace Ondrel
