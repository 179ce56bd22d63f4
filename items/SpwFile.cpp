/*
 * Draws the frames of a sprite-world file onto the six faces of a cube panorama and tests pixels
 * of a face against them. Load and SetPanorama have to come first: drawing, zone marking and hit
 * tests go through Ready, which refuses a frame without data or panorama. In software mode
 * BuildZones marks the covered tiles and Draw writes into the locked face surfaces. In hardware
 * mode Draw cuts each visible zone into pieces, trims them to the face, renders them into scratch
 * textures and draws them as quads. The panorama is neither owned nor released here, so it has to
 * outlive its use.
 */
#include "items/SpwFile.h"

#include <algorithm>
#include <numbers>

#include "core/Core.h"
#include "engine3d/Matrix4.h"
#include "framework/Texture.h"
#include "framework/Display.h"
#include "framework/RenderStates.h"
#include "framework/Surface.h"
#include "items/Spr.h"
#include "items/SprLib.h"
#include "items/SpwPanorama.h"
#include "items/spr/SprLibrary.h"

namespace {

constexpr int32_t kFaces = 6;
// The face camera's field of view reaches a little over 90 degrees, so that
// neighbouring pieces meet without a gap.
constexpr float kFaceFovFactor = 0.5012556f;
// The depth, as the camera's reciprocal depth, at which pieces are put back
// into space.
constexpr float kPieceDepth = 0.0001f;

// Clears the texel column just right of the piece and the row just below it,
// so that filtering at its edges reads transparent texels.
void ClearEdges(const SprTarget& texture, const SprZone& rect, int32_t side, int32_t bytesPerTexel)
{
    const auto clear = [&](int32_t x, int32_t y) {
        // A piece as wide as its texture has no column beside it: with width and side both 128, x
        // = 128 is skipped instead of running into the next row.
        if (x < side && y < side)
            std::fill_n(texture.pixels + ptrdiff_t(y) * texture.pitch + ptrdiff_t(x) * bytesPerTexel, bytesPerTexel, 0);
    };
    for (int32_t y = 0; y <= rect.height; ++y)
        clear(rect.width, y);
    for (int32_t x = 0; x <= rect.width; ++x)
        clear(x, rect.height);
}

// Takes a pixel of a face through the face camera into the world and from there into the space of
// the panorama camera. DrawFacePiece relies on this when it sets identity model and camera
// matrices.
C3DVector ToPanoramaSpace(const CCamera& face, const CCamera& panorama, float x, float y)
{
    const C3DVector inFace = face.Unproject({x, y, kPieceDepth});
    return panorama.Node().FromWorld(face.Node().ToWorld(inFace));
}

void DrawPieceQuad(const CSpwPanorama& panorama, const CCamera& faceCamera, const SprZone& rect, int32_t side,
                   int32_t faceSize)
{
    // The wider projection goes into a copy; the panorama's own face camera stays as it is. The
    // factor makes the angle about 90.23 degrees.
    CCamera face(faceCamera);
    face.SetProjection(std::numbers::pi_v<float> * kFaceFovFactor, faceSize, faceSize, faceSize, faceSize);
    const float left = float(rect.x), top = float(rect.y);
    const float right = float(rect.x + rect.width), bottom = float(rect.y + rect.height);
    // Only the filled part of the texture is mapped: a piece 100 wide on a side of 128 ends at u =
    // 0.78125.
    const float u = float(rect.width) / float(side), v = float(rect.height) / float(side);
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, u, 0}, {right, bottom, u, v}, {left, bottom, 0, v}};
    CDisplay::Begin(CDisplay::kTriangleFan);
    for (const auto& corner : corners) {
        const C3DVector point = ToPanoramaSpace(face, panorama.GetPanoramaCamera(), corner[0], corner[1]);
        const float position[3] = {point.x, point.y, point.z};
        CDisplay::TexCoord2(0, corner + 2);
        CDisplay::Vertex3(position);
    }
    CDisplay::End();
}

}  // namespace

int32_t SpwFaceSize()
{
    switch (GetCore()->GetScreenWidth()) {
    case 1024:
        return 768;
    case 1280:
        return 1024;
    default:
        return 512;
    }
}

bool KeepInsideFace(SprTexturePiece& piece, int32_t faceSize)
{
    // Whole division: faces of 512 and 768 give a margin of 1, a face of 1024 gives 2.
    const int32_t margin = faceSize / 512;
    SprZone& r = piece.rect;
    if (r.x < margin) {
        const int32_t by = margin - r.x;
        r.x = margin;
        r.width -= by;
        // The texture starts at the clip's left, the quad at the piece's: they
        // must meet even when the clip lay left of the piece.
        piece.clip.left = std::max(piece.clip.left + by, r.x);
    }
    if (r.y < margin) {
        const int32_t by = margin - r.y;
        r.y = margin;
        r.height -= by;
        piece.clip.top = std::max(piece.clip.top + by, r.y);
    }
    // With a face of 512, a piece at x = 400 and 112 wide reaches one pixel too far; its width
    // becomes 111 and its clip loses the same pixel on the right.
    if (r.x + r.width + margin > faceSize) {
        const int32_t by = r.x + r.width + margin - faceSize;
        r.width -= by;
        piece.clip.right -= by;
    }
    if (r.y + r.height + margin > faceSize) {
        const int32_t by = r.y + r.height + margin - faceSize;
        r.height -= by;
        piece.clip.bottom -= by;
    }
    // A piece lying wholly in the margin comes out with a width or height of zero or less and must
    // not be drawn.
    return r.width >= 1 && r.height >= 1;
}

CSpwFile::~CSpwFile() { CSpwFile::Release(); }

// The panorama and the transparency stay set, so another Load can follow without setting them
// again.
void CSpwFile::Release()
{
    m_data.reset();
    m_fileName.clear();
    m_frameCount = 0;
}

bool CSpwFile::Load(const char* path)
{
    if (!path)
        return false;
    // The old file goes before the new one is looked at, so a failed load leaves the object empty.
    // Only a null path keeps the old file.
    Release();
    const uint32_t length = SprFileLength(path);
    if (length == 0)
        return false;
    m_data = LoadSprData(path, length, Spw_Load);
    if (!m_data)
        return false;
    m_fileName = path;
    m_frameCount = Spr_GetNb(m_data.get());
    return true;
}

bool CSpwFile::SetPanorama(CSpwPanorama* panorama)
{
    m_panorama = panorama;
    return panorama != nullptr;
}

void CSpwFile::FlushComp() { Spw_FlushComp(); }

// Frames come from scripts and level data: one beyond the file is never
// passed on.
bool CSpwFile::Ready(int32_t frame) const { return m_data && m_panorama && frame >= 0 && frame < m_frameCount; }

bool CSpwFile::Collision(int32_t x, int32_t y, int32_t frame, int32_t face) const
{
    const SprPoint point{x, y};
    return Ready(frame) && Spw_Collision(m_data.get(), &point, frame, face) != 0;
}

// The panorama's right and bottom are the last pixels inside, the library's clip ends one past
// them: 0 to 511 becomes 0 to 512.
SprTarget CSpwFile::FaceClip(int32_t face) const
{
    const CSpwPanorama::FaceRect r = m_panorama->GetFaceScreenRect(face);
    SprTarget target;
    target.top = r.top;
    target.bottom = r.bottom + 1;
    target.left = r.left;
    target.right = r.right + 1;
    return target;
}

void CSpwFile::Draw(Ondrel::CSurface*, int32_t frame)
{
    if (!Ready(frame))
        return;
    m_currentFrame = frame;
    if (GetCore()->IsRenderHardware())
        DrawHardware(frame);
    else
        DrawSoftware(frame);
}

void CSpwFile::DrawSoftware(int32_t frame)
{
    for (int32_t face = 0; face < kFaces; ++face) {
        Ondrel::CSurface* surface = m_panorama->GetFaceSurface(face);
        // The library writes pixels of its own size, so a surface with another pixel size is
        // passed over.
        if (!m_panorama->GetFaceScreenRect(face).visible || !surface ||
            surface->BytesPerPixel() != SprLibBytesPerPixel())
            continue;
        surface->Lock(Ondrel::kSurfaceLockTarget);
        SprTarget target = FaceClip(face);
        // The rectangle comes from the panorama's projection: the library
        // must never be handed a clip outside the surface.
        target.top = std::max(target.top, 0);
        target.left = std::max(target.left, 0);
        target.bottom = std::min(target.bottom, surface->height);
        target.right = std::min(target.right, surface->width);
        target.pixels = surface->bits;
        target.pitch = int32_t(surface->RowBytes());
        Spw_Aff(m_data.get(), &target, frame, face);
        surface->Unlock();
    }
}

void CSpwFile::BuildZones(int32_t frame)
{
    if (!Ready(frame))
        return;
    m_currentFrame = frame;
    if (GetCore()->IsRenderHardware())
        return;
    for (int32_t face = 0; face < kFaces; ++face) {
        if (!m_panorama->GetFaceScreenRect(face).visible)
            continue;
        const SprTarget clip = FaceClip(face);
        SprZone zone;
        // The library answers 0 for success. The tile mask takes inclusive ends: y = 10 with
        // height 20 marks rows 10 to 29.
        if (Spw_Getz(m_data.get(), &clip, frame, face, &zone) == 0 && zone.width != 0 && zone.height != 0)
            m_panorama->MarkFaceTiles(face, zone.y, zone.y + zone.height - 1, zone.x + zone.width - 1, zone.x);
    }
}

void CSpwFile::DrawHardware(int32_t frame)
{
    for (int32_t face = 0; face < kFaces; ++face) {
        if (!m_panorama->GetFaceScreenRect(face).visible)
            continue;
        const SprTarget clip = FaceClip(face);
        SprZone zone;
        if (Spw_zonetexture(m_data.get(), &clip, frame, face, &zone) != 0 || zone.width == 0 || zone.height == 0)
            continue;
        for (const SprTexturePiece& piece : PlanWorldTiles(zone, clip))
            DrawFacePiece(face, piece, frame);
    }
}

void CSpwFile::DrawFacePiece(int32_t face, SprTexturePiece piece, int32_t frame)
{
    const int32_t faceSize = SpwFaceSize();
    if (!KeepInsideFace(piece, faceSize))
        return;
    SprScratchTexture scratch;
    // The scratch texture is captured by reference because RenderSprPiece fills it before it calls
    // this; here it is still empty.
    const auto render = [&](const SprTarget& target) {
        // The edges are cleared with the trimmed rectangle, the same one the quad is built from,
        // so the transparent border lies where filtering reads.
        ClearEdges(target, piece.rect, piece.side, scratch.surface->BytesPerPixel());
        Spw_AffTexture(m_data.get(), &target, 0, 0, frame, face);
    };
    if (!RenderSprPiece(piece, m_data.get(), render, scratch))
        return;
    // The matrices and render states set below last until PopStates, so nothing between the two
    // calls may return early.
    CDisplay::PushStates(true);
    ApplySprPieceStates(scratch.texture, m_transparency == kOpaque, 1.0f, kSprFilterLinear);
    CDisplay::SetTransform(CRenderStates::kModelMatrix, CMatrix4());
    CDisplay::SetTransform(CRenderStates::kCameraMatrix, CMatrix4());
    CDisplay::SetTransform(CRenderStates::kProjectionMatrix, m_panorama->GetPanoramaCamera().GetProjectionMatrix());
    CDisplay::SetDepthTest(0);
    DrawPieceQuad(*m_panorama, m_panorama->SelectFaceCamera(face), piece.rect, piece.side, faceSize);
    CDisplay::PopStates();
}
