#pragma once
#include <memory>

#include "platform/WindowMessages.h"

namespace Platform {

// The yardstick of the device benchmark: a minimal hand-written OpenGL
// program that draws the benchmark's frame (textured quads, one draw each,
// into an off-screen buffer shown on the window), without the device's
// state translation.
class CGLReferenceQuads {
public:
    CGLReferenceQuads(WindowHandle window, int32_t width, int32_t height);
    ~CGLReferenceQuads();
    CGLReferenceQuads(const CGLReferenceQuads&) = delete;
    CGLReferenceQuads& operator=(const CGLReferenceQuads&) = delete;

    bool IsValid() const;
    // One frame: clear, the quads at the given pixel positions (x, y pairs),
    // each size pixels wide, then present.
    void DrawFrame(const float* positions, int32_t quads, float size);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

}  // namespace Platform
