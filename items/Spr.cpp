/*
 * Keeps one sprite file in a buffer that the sprite library fills, then passes that buffer back to
 * the library to draw, measure and hit-test frames. Loading runs through the library, which reads
 * the file by calling back into the static file functions at the end, so InitializeSprLib must
 * have registered them first. Drawing splits by the core's render mode: software writes into the
 * target surface, hardware renders pieces into scratch textures and draws them as quads. The read
 * feed is shared by all sprites.
 */
#include "items/Spr.h"

#include <algorithm>
#include <new>

#include "core/Core.h"
#include "core/level/Decor.h"
#include "files/FileManager.h"
#include "framework/Texture.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "framework/Surface.h"
#include "items/SprLib.h"
#include "items/SprTiles.h"

namespace {

CFileManager* Files(void* context) { return static_cast<CFileManager*>(context); }

void FeedDecorSound()
{
    if (CDecor* decor = GetCore()->GetCurDecor())
        decor->UpdateSound();
}

// Never null: SetReadFeed turns null into the decor's feed, so ReadSpriteCB calls it without a
// check.
void (*g_readFeed)() = FeedDecorSound;

SprTarget WholeSurface(const Ondrel::CSurface& surface)
{
    // Sets the bounds only. DrawSoftware adds pixels and pitch once the surface is locked, while
    // DrawHardware needs just the clip.
    SprTarget target;
    target.bottom = surface.height;
    target.right = surface.width;
    return target;
}

// A screen position in the display device's pixels: the ratio of the screen
// camera's viewport (the device) to the interface camera's (the engine's
// screen).
SprPoint ToDevice(int32_t x, int32_t y)
{
    const CCore* core = GetCore();
    const CViewport& device = core->GetScreenCamera().Viewport();
    const CViewport& screen = core->GetInterfaceCamera().Viewport();
    // Without a usable interface viewport there is no ratio to apply and no valid divisor, so the
    // position passes through unchanged.
    if (screen.Width() <= 0 || screen.Height() <= 0)
        return {x, y};
    // Multiplies before dividing, in 64 bits so that the product cannot overflow. With a device
    // 1280 wide and a screen 640 wide, x = 100 becomes 1280 * 100 / 640 = 200.
    return {int32_t(int64_t(device.Width()) * x / screen.Width()), int32_t(int64_t(device.Height()) * y / screen.Height())};
}

// The quad of a rectangle of display pixels on a texture of side S, with
// pixel centres on texel centres.
void DrawQuad(const SprZone& rect, int32_t side, float depth)
{
    // Edges lie half a pixel before the first pixel and half a pixel after the last. For x = 10
    // and width = 4 they are 9.5 and 13.5, still 4 wide, and on a side of 16 the quad uses u from
    // 0 to 0.25, so one texel falls on one pixel.
    const float left = float(rect.x) - 0.5f, top = float(rect.y) - 0.5f;
    const float right = float(rect.x + rect.width - 1) + 0.5f, bottom = float(rect.y + rect.height - 1) + 0.5f;
    const float u = float(rect.width) / float(side), v = float(rect.height) / float(side);
    const float corners[4][5] = {
        {left, top, 0, 0}, {right, top, u, 0}, {right, bottom, u, v}, {left, bottom, 0, v}};
    CDisplay::Begin(CDisplay::kTriangleFan);
    for (const auto& corner : corners) {
        CDisplay::TexCoord2(0, corner + 2);
        const float position[3] = {corner[0], corner[1], depth};
        CDisplay::Vertex3(position);
    }
    CDisplay::End();
}

void DrawPieceQuad(const SprZone& rect, const SprScratchTexture& scratch, int32_t level, float depth)
{
    CDisplay::PushStates(false);
    // Level 31 is drawn opaque. Below it the alpha is (8 * level + 7) / 255: level 15 gives 127 /
    // 255, about half, and level 0 still gives 7 / 255. The push and pop around the quad keep
    // these states from reaching later drawing.
    ApplySprPieceStates(scratch.texture, level == CSpr::kOpaque, float(8 * level + 7) / 255.0f, kSprFilterPoint);
    // A depth of exactly 0 means no depth test. Depth is not written in either case, so a sprite
    // does not hide what is drawn after it.
    CDisplay::SetDepthTest(depth != 0.0f ? 1 : 0);
    CDisplay::SetDepthWrite(false);
    DrawQuad(rect, scratch.side, depth);
    CDisplay::PopStates();
}

}  // namespace

uint32_t SprFileLength(const char* path)
{
    CFileManager& files = GetCore()->GetFileManager();
    uint32_t handle = 0;
    if (!files.Open(handle, path, "rb"))
        return 0;
    const long length = files.GetOpenFile(handle) ? files.GetLength(handle) : 0;
    files.Close(handle);
    return length > 0 && uint64_t(length) <= UINT32_MAX ? uint32_t(length) : 0;
}

std::unique_ptr<uint8_t[]> LoadSprData(const char* path, uint32_t length, int32_t (*load)(const char*, void*))
{
    // The length comes from the file, so a failed allocation is reported as null, like a refused
    // file, instead of throwing.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length]);
    if (!data || load(path, data.get()) != 0)
        return nullptr;
    if (GetCore()->IsRenderHardware()) {
        if (GetCore()->GetScreenFormat().BitsPerPixel() == 32)
            Spr_TexturePal32(data.get());
        else
            Spr_TexturePal16(data.get());
    }
    return data;
}

// The qualified call runs this class's release only; a derived class has to free its own resources
// in its own destructor.
CSpr::~CSpr() { CSpr::Release(); }

void CSpr::Release()
{
    m_data.reset();
    m_fileName.clear();
    m_frameCount = 0;
}

bool CSpr::Load(const char* path)
{
    if (!path)
        return false;
    // The length is checked before Release, so a null path or a missing or empty file leaves the
    // current sprite usable. Once Release has run, a refused file leaves the object empty, and
    // HasFrame then turns draws and queries away.
    const uint32_t length = SprFileLength(path);
    if (length == 0)
        return false;
    Release();
    m_data = LoadSprData(path, length, Spr_Load);
    if (!m_data)
        return false;
    m_fileName = path;
    m_frameCount = Spr_GetNb(m_data.get());
    m_transparency = kOpaque;
    return true;
}

void CSpr::SetTransparency(int32_t level)
{
    if (level >= 0 && level <= kOpaque)
        m_transparency = level;
}

void CSpr::Draw(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, bool locked, float depth)
{
    if (!HasFrame(frame))
        return;
    if (GetCore()->IsRenderHardware())
        DrawHardware(surface, x, y, frame, depth);
    else
        DrawSoftware(surface, x, y, frame, locked);
}

void CSpr::DrawHardware(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, float depth)
{
    // The library is asked for the zone in device pixels, and the same device position is used
    // again when each piece is rendered, so that the pieces line up. The surface itself only
    // supplies the clip here and is not locked.
    const SprPoint at = ToDevice(x, y);
    const SprTarget clip = WholeSurface(surface);
    SprZone zone;
    if (Spr_zonetexture(m_data.get(), &clip, at.x, at.y, frame, &zone) != 0)
        return;
    for (const SprTexturePiece& piece : PlanSpriteTiles(zone, clip)) {
        // Each piece is rendered and drawn before the next, since the next may be given the same
        // scratch surface. A piece that finds no usable scratch is skipped and the others are
        // still drawn.
        SprScratchTexture scratch;
        const auto render = [&](const SprTarget& target) { Spr_AffTexture(m_data.get(), &target, at.x, at.y, frame); };
        if (!RenderSprPiece(piece, m_data.get(), render, scratch))
            continue;
        if (piece.rect.width > 0 && piece.rect.height > 0)
            DrawPieceQuad(piece.rect, scratch, m_transparency, depth);
    }
}

void CSpr::DrawSoftware(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, bool locked)
{
    // The library writes pixels of the display's size: a surface of another
    // depth would be overrun or garbled.
    if (surface.BytesPerPixel() != SprLibBytesPerPixel())
        return;
    if (!locked)
        surface.Lock(Ondrel::kSurfaceLockTarget);
    SprTarget target = WholeSurface(surface);
    // Taken after the lock, which is what makes the pixel pointer and row size usable. A caller
    // that passes locked must already hold it, and keeps it afterwards.
    target.pixels = surface.bits;
    target.pitch = int32_t(surface.RowBytes());
    if (m_transparency == kOpaque)
        Spr_Aff(m_data.get(), &target, x, y, frame);
    else
        Spr_AffTrs(m_data.get(), &target, x, y, frame, m_transparency);
    if (!locked)
        surface.Unlock();
}

int32_t CSpr::GetZone(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, SprZone& zone)
{
    if (!HasFrame(frame))
        return 1;
    // The clip is widened by one frame size on each side, so a frame partly or just off the
    // surface still has its zone measured. For a surface 640 wide and a frame 50 wide it runs from
    // -50 to 690.
    int32_t size[2] = {0, 0};
    Spr_Gett(m_data.get(), frame, size);
    SprTarget clip;
    clip.top = -size[1];
    clip.bottom = surface.height + size[1];
    clip.left = -size[0];
    clip.right = surface.width + size[0];
    if (!GetCore()->IsRenderHardware())
        return Spr_Getz(m_data.get(), &clip, x, y, frame, &zone);
    // In hardware mode the position is converted as in DrawHardware, so the zone comes back in
    // device pixels, not in the caller's units.
    const SprPoint at = ToDevice(x, y);
    return Spr_zonetexture(m_data.get(), &clip, at.x, at.y, frame, &zone);
}

bool CSpr::HitTest(Ondrel::CSurface&, int32_t px, int32_t py, int32_t x, int32_t y, int32_t frame)
{
    if (!HasFrame(frame))
        return false;
    // The point and the sprite position stay in the caller's units in both modes, so they must
    // share one coordinate system. Any library result other than 1 counts as a miss.
    const SprPoint point{px, py};
    return Spr_Collision(m_data.get(), &point, x, y, frame) == 1;
}

bool CSpr::GetFrameSize(int32_t frame, int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!HasFrame(frame))
        return false;
    int32_t size[2] = {0, 0};
    Spr_Gett(m_data.get(), frame, size);
    width = size[0];
    height = size[1];
    return true;
}

void CSpr::ClearFrameOffsets()
{
    for (int32_t frame = 0; m_data && frame < m_frameCount; ++frame)
        Spr_Modoff(m_data.get(), frame, 0, 0);
}

uint32_t CSpr::OpenSpriteCB(const char* name, void* fileManager)
{
    // A handle of 0 is what the library gets for a failed open.
    uint32_t handle = 0;
    if (!Files(fileManager)->Open(handle, name, "rb")) {
        LogMessage("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !");
        return 0;
    }
    return handle;
}

// Long reads go in chunks so that the ambience is fed between them. A chunk
// that comes back short ends the read with the bytes really read.
uint32_t CSpr::ReadSpriteCB(uint32_t handle, void* buffer, uint32_t count, void* fileManager)
{
    CFileManager& files = *Files(fileManager);
    if (!files.GetOpenFile(handle))
        return 0;
    // A count of 0 asks for everything after the current position; at the end of the file that is
    // nothing.
    if (count == 0) {
        const long rest = files.GetLength(handle) - files.Tell(handle);
        count = rest > 0 ? uint32_t(std::min<long>(rest, UINT32_MAX)) : 0;
    }
    uint32_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0 && out) {
        // Runs before each chunk, the first included. A read of 600000 bytes takes chunks of
        // 256000, 256000 and 88000, so the feed is called three times.
        g_readFeed();
        const uint32_t chunk = std::min(count, kReadChunk);
        const uint32_t read = files.Read(handle, out, chunk);
        total += read;
        if (read != chunk)
            break;
        out += chunk;
        count -= chunk;
    }
    return total;
}

void CSpr::SetReadFeed(void (*feed)()) { g_readFeed = feed ? feed : FeedDecorSound; }

void CSpr::CloseSpriteCB(uint32_t handle, void* fileManager) { Files(fileManager)->Close(handle); }
