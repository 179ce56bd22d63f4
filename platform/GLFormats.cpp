/*
 * Matches the engine's pixel formats to OpenGL storage and sizes their rows. FindGLFormat fills an
 * SGLFormat through three small builders and adds a swizzle where the stored channels differ from
 * what a shader should read. RowBytes and RowCount describe a level's memory, in rows of 4x4
 * blocks for compressed formats and in rows of pixels otherwise, so their product is the size of
 * the level.
 */
#include "platform/GLFormats.h"

#include <algorithm>

namespace Platform {

namespace {

// Entry i names the source of output channel i, in the order red, green, blue, alpha. GL_ONE in
// the last place makes alpha read 1 whatever the unused bits hold.
constexpr GLint kOpaque[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
constexpr GLint kAlphaOnly[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
constexpr GLint kLuminance[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
constexpr GLint kLuminanceAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};

SGLFormat Make(GLenum internal, GLenum format, GLenum type, bool renderable, const GLint* swizzle = nullptr)
{
    SGLFormat result;
    result.internalFormat = internal;
    result.format = format;
    result.type = type;
    result.renderable = renderable;
    if (swizzle != nullptr)
        std::copy(swizzle, swizzle + 4, result.swizzle);
    return result;
}

SGLFormat Depth(GLenum internal, GLenum format, GLenum type)
{
    SGLFormat result = Make(internal, format, type, true);
    result.depth = true;
    return result;
}

SGLFormat Compressed(GLenum internal)
{
    SGLFormat result = Make(internal, 0, 0, false);
    result.compressed = true;
    return result;
}

}  // namespace

bool FindGLFormat(CPixelFormat format, SGLFormat* result)
{
    switch (format.Code()) {
    // With BGRA order and the _REV type a pixel is one 32-bit word 0xAARRGGBB, so the engine's
    // words upload without swapping.
    case CPixelFormat::kA8R8G8B8: *result = Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true); return true;
    case CPixelFormat::kX8R8G8B8:
        *result = Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, kOpaque);
        return true;
    case CPixelFormat::kR8G8B8: *result = Make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, true); return true;
    case CPixelFormat::kR5G6B5: *result = Make(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true); return true;
    case CPixelFormat::kA1R5G5B5:
        *result = Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true);
        return true;
    case CPixelFormat::kX1R5G5B5:
        *result = Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, kOpaque);
        return true;
    case CPixelFormat::kA4R4G4B4:
        *result = Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true);
        return true;
    case CPixelFormat::kR4G4B4:
        *result = Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, kOpaque);
        return true;
    // No swizzle here: red carries the palette index itself, not a brightness.
    case CPixelFormat::kP8: *result = Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, false); return true;
    case CPixelFormat::kA8: *result = Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, kAlphaOnly); return true;
    case CPixelFormat::kL8: *result = Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, kLuminance); return true;
    case CPixelFormat::kA8L8: *result = Make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false, kLuminanceAlpha); return true;
    case CPixelFormat::kD16: *result = Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT); return true;
    case CPixelFormat::kD24X8:
    case CPixelFormat::kD24S8: *result = Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8); return true;
    case CPixelFormat::kD32: *result = Depth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT); return true;
    }
    // Asked after the first switch, so that uncompressed formats do not depend on the extension.
    // When the answer is false, *result stays untouched.
    if (!epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc"))
        return false;
    switch (format.Code()) {
    case CPixelFormat::kDxt1: *result = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT); return true;
    case CPixelFormat::kDxt2:
    case CPixelFormat::kDxt3: *result = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT); return true;
    case CPixelFormat::kDxt4:
    case CPixelFormat::kDxt5: *result = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT); return true;
    }
    return false;
}

uint32_t RowBytes(CPixelFormat format, uint32_t width)
{
    // Partial blocks count as whole ones: a DXT1 row 5 pixels wide is (5 + 3) / 4 = 2 blocks, 16
    // bytes, and a row 1 pixel wide still takes 8.
    if (format.Has(kPixelCompressed)) {
        const uint32_t blockBytes = format.Code() == CPixelFormat::kDxt1 ? 8 : 16;
        return std::max(1u, (width + 3) / 4) * blockBytes;
    }
    return width * static_cast<uint32_t>(std::max(1, format.BytesPerPixel()));
}

uint32_t RowCount(CPixelFormat format, uint32_t height)
{
    return format.Has(kPixelCompressed) ? std::max(1u, (height + 3) / 4) : height;
}

}  // namespace Platform
