#pragma once
#include <epoxy/gl.h>

#include "framework/PixelFormat.h"

namespace Platform {

// How one pixel format lives in an OpenGL texture: its internal format, the
// client layout that matches the engine's bytes, and the channel swizzle that
// gives Direct3D's reading of formats without alpha or with luminance.
struct SGLFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool renderable = false;
};

// False for a format the device cannot hold.
bool FindGLFormat(CPixelFormat format, SGLFormat* result);
// Bytes of one row of a level (a row of 4x4 blocks for compressed formats)
// and the number of such rows.
uint32_t RowBytes(CPixelFormat format, uint32_t width);
uint32_t RowCount(CPixelFormat format, uint32_t height);

}  // namespace Platform
