#pragma once
#include <memory>
#include <vector>

#include "framework/RenderDevice.h"
#include "platform/GLContext.h"
#include "platform/GLFormats.h"

namespace Platform {

class CGLTexture;

// One level (and cube face) of a texture seen as a surface.
class CGLSurface : public CDeviceSurface {
public:
    CGLSurface(CGLTexture& texture, uint32_t face, uint32_t level, const D3DSURFACE_DESC& desc);

    const D3DSURFACE_DESC& Desc() const override { return m_desc; }
    int32_t LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override;
    int32_t UnlockRect() override;

    CGLTexture& Texture() const { return m_texture; }
    uint32_t Face() const { return m_face; }
    uint32_t Level() const { return m_level; }

private:
    CGLTexture& m_texture;
    uint32_t m_face;
    uint32_t m_level;
    D3DSURFACE_DESC m_desc;
    bool m_locked = false;
    bool m_readOnly = false;
    RECT m_lockedRect;
};

// A texture with a copy of every level in memory: locks read and write the
// copy, unlocks send it to OpenGL, and levels drawn into by the GPU are read
// back before the next lock. The device's back buffer, depth buffer and
// offscreen surfaces are textures of one level too.
class CGLTexture : public CDeviceTexture {
public:
    // A failed creation leaves Created() false.
    CGLTexture(CGLContextPtr context, const D3DTEXTURE_DESC& desc, const SGLFormat& format);
    ~CGLTexture() override;

    EDeviceTextureKind Kind() const override { return m_desc.kind; }
    uint32_t LevelCount() const override { return static_cast<uint32_t>(m_levels.size()); }
    int32_t LockRect(uint32_t level, D3DLOCKED_RECT* locked, uint32_t flags) override;
    int32_t UnlockRect(uint32_t level) override;
    CDeviceSurface* GetSurfaceLevel(uint32_t face, uint32_t level) override;

    bool Created() const { return m_name != 0; }
    // The OpenGL texture, holding the copy of every level: a texture whose
    // first contents are still only in the copy gets them now. The active
    // texture unit is kept.
    GLuint Name() const
    {
        if (m_pending)
            SendPending();
        return m_name;
    }
    GLenum Target() const { return m_target; }
    const D3DTEXTURE_DESC& Desc() const { return m_desc; }
    const SGLFormat& Format() const { return m_format; }
    bool IsPalettized() const { return m_desc.format.Code() == CPixelFormat::kP8; }
    // The target of one face (GL_TEXTURE_2D, or a cube face).
    GLenum FaceTarget(uint32_t face) const;

    // What surfaces and the device use.
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    uint32_t LevelRowBytes(uint32_t level) const { return m_levels[level].rowBytes; }
    // Address of a face's first row in the copy of a level, read back first
    // when the GPU drew into it (unless discard).
    uint8_t* FaceBytes(uint32_t face, uint32_t level, bool discard);
    // Sends rows [firstRow, endRow) of a face to OpenGL.
    void Upload(uint32_t face, uint32_t level, uint32_t firstRow, uint32_t endRow);
    // The GPU changed a level: its copy is stale.
    void MarkDrawn(uint32_t level) { m_levels[level].drawn = true; }

private:
    struct SLevel {
        uint32_t width;
        uint32_t height;
        uint32_t depth;
        uint32_t rowBytes;
        uint32_t rows;  // of one face or slice
        std::vector<uint8_t> bytes;
        bool drawn = false;
    };

    uint32_t FaceCount() const { return m_desc.kind == EDeviceTextureKind::kCube ? 6 : 1; }
    void Allocate();
    void Download(uint32_t level);
    void UploadLevel(uint32_t level) const;
    void SendPending() const;

    CGLContextPtr m_context;
    D3DTEXTURE_DESC m_desc;
    SGLFormat m_format;
    GLenum m_target;
    GLuint m_name = 0;
    // Storage made but not filled: a texture of one level whose copy goes
    // to OpenGL whole on its first unlock or first use, instead of its
    // zeros first and then its picture.
    mutable bool m_pending = false;
    std::vector<SLevel> m_levels;
    std::vector<std::unique_ptr<CGLSurface>> m_surfaces;  // face-major
    std::vector<bool> m_levelLocked;
};

// An offscreen or depth-stencil surface: the one level of a texture of its own.
class CGLOwnedSurface : public CDeviceSurface {
public:
    explicit CGLOwnedSurface(std::unique_ptr<CGLTexture> texture) : m_texture(std::move(texture)) {}

    const D3DSURFACE_DESC& Desc() const override { return Surface().Desc(); }
    int32_t LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override
    {
        return Surface().LockRect(locked, rect, flags);
    }
    int32_t UnlockRect() override { return Surface().UnlockRect(); }
    CGLSurface& Surface() const { return *static_cast<CGLSurface*>(m_texture->GetSurfaceLevel(0, 0)); }

private:
    std::unique_ptr<CGLTexture> m_texture;
};

// The level surface behind any surface of the OpenGL device; null for others.
CGLSurface* AsGLSurface(CDeviceSurface* surface);

}  // namespace Platform
