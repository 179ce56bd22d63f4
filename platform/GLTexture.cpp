/*
 * Keeps each texture level as bytes in memory beside an OpenGL texture and moves rows between the
 * two around locks. A lock gets its address from FaceBytes, which reads the level back when its
 * drawn flag is set; the unlock hands rows to Upload. A plain single-level 2D texture puts off its
 * first transfer until an unlock or Name() needs it. Surfaces refer to their texture and share its
 * bytes, so they must not outlive it. Creation expects the context to be current already; later
 * transfers make it current themselves.
 */
#include "platform/GLTexture.h"

#include <algorithm>

namespace Platform {

namespace {

// Uploads and read-backs bind here, away from the units drawing uses.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

GLenum TargetOf(EDeviceTextureKind kind)
{
    switch (kind) {
    case EDeviceTextureKind::kVolume: return GL_TEXTURE_3D;
    case EDeviceTextureKind::kCube: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

// Halves once per level, rounding down, and stops at 1: a size of 10 gives 10, 5, 2, 1, 1.
uint32_t LevelSize(uint32_t size, uint32_t level) { return std::max(1u, size >> level); }

// Right and bottom are exclusive, so a right edge equal to the width passes, while an empty or
// reversed rectangle fails. The signed tests come first: they prove right and bottom positive
// before the casts to unsigned.
bool Inside(const RECT& rect, uint32_t width, uint32_t height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           static_cast<uint32_t>(rect.right) <= width && static_cast<uint32_t>(rect.bottom) <= height;
}

}  // namespace

CGLSurface::CGLSurface(CGLTexture& texture, uint32_t face, uint32_t level, const D3DSURFACE_DESC& desc)
    : m_texture(texture), m_face(face), m_level(level), m_desc(desc)
{
}

int32_t CGLSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    const RECT whole{0, 0, static_cast<int32_t>(m_desc.width), static_cast<int32_t>(m_desc.height)};
    const RECT area = rect != nullptr ? *rect : whole;
    // One lock at a time per surface. Depth formats are refused outright, so their copy is never
    // exposed here.
    if (m_locked || !Inside(area, m_desc.width, m_desc.height) || m_texture.Format().depth)
        return D3DERR_INVALIDCALL;
    const bool compressed = m_texture.Format().compressed;
    // A compressed row holds blocks, not pixels, so the address of a pixel inside it cannot be
    // computed; the full picture is the only area allowed.
    if (compressed && !(area == whole))
        return D3DERR_INVALIDCALL;
    // Surfaces keep their contents whatever the lock asks: a discarded
    // picture would show wherever the caller does not write.
    uint8_t* bytes = m_texture.FaceBytes(m_face, m_level, false);
    const uint32_t rowBytes = m_texture.LevelRowBytes(m_level);
    const uint32_t pixelBytes = static_cast<uint32_t>(std::max(1, m_desc.format.BytesPerPixel()));
    locked->pitch = static_cast<int32_t>(rowBytes);
    // The pitch stays that of the full level even for a small rectangle. With rows of 64 bytes,
    // 4-byte pixels and a rectangle at left 4, top 2, the address is 2 * 64 + 4 * 4 = 144 bytes
    // in.
    locked->bits = compressed ? bytes : bytes + size_t(area.top) * rowBytes + size_t(area.left) * pixelBytes;
    m_locked = true;
    m_readOnly = (flags & D3DLOCK_READONLY) != 0;
    // UnlockRect gets no rectangle, so the area is kept to tell it which rows may have changed.
    m_lockedRect = area;
    return D3D_OK;
}

int32_t CGLSurface::UnlockRect()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (!m_readOnly) {
        const bool compressed = m_texture.Format().compressed;
        // Rows go out at full width even when the rectangle was narrower; the copy also holds the
        // pixels beside it, so they are sent unchanged. Compressed rows are counted in blocks,
        // hence RowCount instead of the pixel height.
        const uint32_t first = compressed ? 0 : static_cast<uint32_t>(m_lockedRect.top);
        const uint32_t end = compressed ? RowCount(m_desc.format, m_desc.height)
                                        : static_cast<uint32_t>(m_lockedRect.bottom);
        m_texture.Upload(m_face, m_level, first, end);
    }
    return D3D_OK;
}

// The owned wrapper is tried first because it is not itself a CGLSurface and the second cast would
// give null for it. A null surface gives null.
CGLSurface* AsGLSurface(CDeviceSurface* surface)
{
    if (auto* owned = dynamic_cast<CGLOwnedSurface*>(surface))
        return &owned->Surface();
    return dynamic_cast<CGLSurface*>(surface);
}

// The order matters: cube height is forced to the width before sizes are derived, the surfaces
// take their sizes from m_levels, and Allocate may upload the bytes prepared here.
CGLTexture::CGLTexture(CGLContextPtr context, const D3DTEXTURE_DESC& desc, const SGLFormat& format)
    : m_context(std::move(context)), m_desc(desc), m_format(format), m_target(TargetOf(desc.kind))
{
    if (m_desc.kind == EDeviceTextureKind::kCube)
        m_desc.height = m_desc.width;
    const uint32_t levels = std::max(1u, desc.levels);
    for (uint32_t level = 0; level < levels; ++level) {
        SLevel entry;
        entry.width = LevelSize(m_desc.width, level);
        entry.height = LevelSize(m_desc.height, level);
        entry.depth = desc.kind == EDeviceTextureKind::kVolume ? LevelSize(desc.depth, level) : 1;
        entry.rowBytes = RowBytes(desc.format, entry.width);
        entry.rows = RowCount(desc.format, entry.height);
        // Faces or volume slices lie one after another in one zero-filled block: a cube level with
        // 4 rows of 16 bytes takes 16 * 4 * 6 = 384 bytes. It is not resized later, so addresses
        // given out by locks stay valid.
        entry.bytes.resize(size_t(entry.rowBytes) * entry.rows * entry.depth * FaceCount());
        m_levels.push_back(std::move(entry));
    }
    m_levelLocked.assign(levels, false);
    for (uint32_t face = 0; face < FaceCount(); ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            const D3DSURFACE_DESC surface{m_levels[level].width, m_levels[level].height, desc.format, desc.pool,
                                          desc.usage};
            m_surfaces.push_back(std::make_unique<CGLSurface>(*this, face, level, surface));
        }
    }
    Allocate();
}

CGLTexture::~CGLTexture()
{
    // Texture names belong to a context. Deleting while another one is current could destroy an
    // unrelated texture with the same number.
    if (!m_context->MakeCurrent())
        return;
    m_context->Forget(this);
    if (m_name != 0)
        glDeleteTextures(1, &m_name);
}

GLenum CGLTexture::FaceTarget(uint32_t face) const
{
    // The six cube targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so face 3
    // is the negative Y side.
    return m_desc.kind == EDeviceTextureKind::kCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : m_target;
}

uint32_t CGLTexture::LevelWidth(uint32_t level) const { return m_levels[level].width; }
uint32_t CGLTexture::LevelHeight(uint32_t level) const { return m_levels[level].height; }

void CGLTexture::Allocate()
{
    glGenTextures(1, &m_name);
    glActiveTexture(kScratchUnit);
    glBindTexture(m_target, m_name);
    // Without this cap OpenGL expects a chain down to 1x1, and a shorter one would count as
    // incomplete under a mipmapped filter.
    glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels.size() - 1));
    glTexParameteriv(m_target, GL_TEXTURE_SWIZZLE_RGBA, m_format.swizzle);
    // Palette indices and depth are never filtered.
    const bool nearest = IsPalettized() || m_format.depth;
    glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const bool deferred = m_desc.kind == EDeviceTextureKind::k2D && m_levels.size() == 1 && !m_format.compressed;
    if (deferred) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The null pointer reserves storage with undefined contents; m_pending then records that
        // the copy still has to be sent.
        glTexImage2D(m_target, 0, static_cast<GLint>(m_format.internalFormat),
                     static_cast<GLsizei>(m_levels[0].width), static_cast<GLsizei>(m_levels[0].height), 0,
                     m_format.format, m_format.type, nullptr);
    } else {
        for (uint32_t level = 0; level < m_levels.size(); ++level)
            UploadLevel(level);
    }
    glBindTexture(m_target, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_name);
        // A zero name is what Created() reports as failure. It also makes Upload and SendPending
        // return early, and m_pending stays false so Name() just returns 0.
        m_name = 0;
        return;
    }
    m_pending = deferred;
}

void CGLTexture::SendPending() const
{
    m_pending = false;
    if (m_name == 0 || !m_context->MakeCurrent())
        return;
    GLint unit = GL_TEXTURE0;
    // Name() can be called while the caller is setting up its own units, so the active one is put
    // back at the end. The query returns GL_TEXTURE0 + n, which glActiveTexture accepts as is.
    // Upload and Download instead leave the scratch unit active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(kScratchUnit);
    glBindTexture(m_target, m_name);
    UploadLevel(0);
    glBindTexture(m_target, 0);
    glActiveTexture(static_cast<GLenum>(unit));
}

// Respecifies one level from the copy, with all its faces or slices. The texture must already be
// bound to m_target on the active unit.
void CGLTexture::UploadLevel(uint32_t level) const
{
    const SLevel& entry = m_levels[level];
    const GLint gl = static_cast<GLint>(level);
    const GLsizei w = static_cast<GLsizei>(entry.width);
    const GLsizei h = static_cast<GLsizei>(entry.height);
    // Makes OpenGL step by the exact row length. At the default alignment of 4, a row of 6 bytes
    // would be stepped over as 8 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_desc.kind == EDeviceTextureKind::kVolume) {
        const GLsizei d = static_cast<GLsizei>(entry.depth);
        if (m_format.compressed)
            glCompressedTexImage3D(m_target, gl, m_format.internalFormat, w, h, d, 0,
                                   static_cast<GLsizei>(entry.bytes.size()), entry.bytes.data());
        else
            glTexImage3D(m_target, gl, static_cast<GLint>(m_format.internalFormat), w, h, d, 0, m_format.format,
                         m_format.type, entry.bytes.data());
        return;
    }
    const size_t faceBytes = size_t(entry.rowBytes) * entry.rows;
    for (uint32_t face = 0; face < FaceCount(); ++face) {
        const uint8_t* bytes = entry.bytes.data() + face * faceBytes;
        if (m_format.compressed)
            glCompressedTexImage2D(FaceTarget(face), gl, m_format.internalFormat, w, h, 0,
                                   static_cast<GLsizei>(faceBytes), bytes);
        else
            glTexImage2D(FaceTarget(face), gl, static_cast<GLint>(m_format.internalFormat), w, h, 0,
                         m_format.format, m_format.type, bytes);
    }
}

// The drawn flag covers a level, not a face, so drawing into one cube face makes the next read
// refresh all six. A volume needs one pass, since its single read returns every slice.
void CGLTexture::Download(uint32_t level)
{
    SLevel& entry = m_levels[level];
    if (!entry.drawn)
        return;
    entry.drawn = false;
    if (!m_context->MakeCurrent())
        return;
    glActiveTexture(kScratchUnit);
    glBindTexture(m_target, m_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t faceBytes = size_t(entry.rowBytes) * entry.rows;
    const GLint gl = static_cast<GLint>(level);
    for (uint32_t face = 0; face < FaceCount(); ++face) {
        uint8_t* bytes = entry.bytes.data() + face * faceBytes;
        if (m_format.compressed)
            glGetCompressedTexImage(FaceTarget(face), gl, bytes);
        else
            glGetTexImage(FaceTarget(face), gl, m_format.format, m_format.type, bytes);
    }
    glBindTexture(m_target, 0);
}

uint8_t* CGLTexture::FaceBytes(uint32_t face, uint32_t level, bool discard)
{
    // Discarding drops the GPU's version without reading it. The address still points at the old
    // copy, which is not cleared.
    if (discard)
        m_levels[level].drawn = false;
    else
        Download(level);
    SLevel& entry = m_levels[level];
    return entry.bytes.data() + size_t(face) * entry.rowBytes * entry.rows;
}

void CGLTexture::Upload(uint32_t face, uint32_t level, uint32_t firstRow, uint32_t endRow)
{
    if (m_name == 0 || firstRow >= endRow || !m_context->MakeCurrent())
        return;
    // Only single-level textures are ever pending, so sending level 0 covers whatever rows were
    // asked for.
    if (m_pending) {
        // The copy holds the new rows: it goes whole, once.
        SendPending();
        return;
    }
    glActiveTexture(kScratchUnit);
    glBindTexture(m_target, m_name);
    const SLevel& entry = m_levels[level];
    // These are resent as a complete level, whatever face and rows were given.
    if (m_format.compressed || m_desc.kind == EDeviceTextureKind::kVolume) {
        UploadLevel(level);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Skips whole faces, then rows: face 1 of a level with 8 rows of 32 bytes, from row 3,
        // starts at (8 + 3) * 32 = 352.
        const uint8_t* bytes = entry.bytes.data() + (size_t(face) * entry.rows + firstRow) * entry.rowBytes;
        glTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, static_cast<GLint>(firstRow),
                        static_cast<GLsizei>(entry.width), static_cast<GLsizei>(endRow - firstRow),
                        m_format.format, m_format.type, bytes);
    }
    glBindTexture(m_target, 0);
}

int32_t CGLTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, uint32_t flags)
{
    if (level >= m_levels.size() || m_levelLocked[level])
        return D3DERR_INVALIDCALL;
    m_levelLocked[level] = true;
    // The address is that of face 0, but the other faces or slices follow it in the same block,
    // each rowBytes * rows long.
    locked->bits = FaceBytes(0, level, (flags & D3DLOCK_DISCARD) != 0);
    locked->pitch = static_cast<int32_t>(m_levels[level].rowBytes);
    return D3D_OK;
}

int32_t CGLTexture::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size() || !m_levelLocked[level])
        return D3DERR_INVALIDCALL;
    m_levelLocked[level] = false;
    // Upload replaces the rows of each face (the whole level for volume and
    // compressed textures).
    const bool whole = m_format.compressed || m_desc.kind == EDeviceTextureKind::kVolume;
    // For whole-level formats a single Upload already sends every face, so looping over a
    // compressed cube would send it six times.
    for (uint32_t face = 0; face < (whole ? 1 : FaceCount()); ++face)
        Upload(face, level, 0, m_levels[level].rows);
    return D3D_OK;
}

CDeviceSurface* CGLTexture::GetSurfaceLevel(uint32_t face, uint32_t level)
{
    if (face >= FaceCount() || level >= m_levels.size())
        return nullptr;
    // Must match the order in which the constructor fills the list: with 3 levels, face 2 at level
    // 1 is entry 2 * 3 + 1 = 7.
    return m_surfaces[face * m_levels.size() + level].get();
}

}  // namespace Platform
