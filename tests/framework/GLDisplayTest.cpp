/*
 * Drives the display layer from start-up to shutdown and judges it mostly by the pixels it leaves
 * behind. The fixture opens a 64 by 48 window for each test and closes it afterwards, while the
 * tests change modes, bind targets, blit, draw through the immediate mode or take focus away.
 * Results come back by locking a surface or a texture level and copying four bytes out, so these
 * reads need a 32-bit format. The display is static state shared by all the tests, so a test that
 * opens a display of its own first shuts down or replaces the one SetUp made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/BufferSurface.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3DPalette.h"
#include "framework/Direct3DSurface.h"
#include "framework/DirectDrawSurface.h"
#include "framework/Display.h"
#include "framework/DisplayData.h"
#include "framework/Effect.h"
#include "framework/Exception.h"
#include "framework/RenderDevice.h"
#include "framework/VertexBuffer.h"
#include "framework/Window.h"
#include "platform/InjectedInput.h"
#include "tests/support/WindowFixture.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// Reads one pixel of a device surface (alpha forced for formats without it).
uint32_t Probe(Ondrel::CSurface& surface, int32_t x, int32_t y)
{
    // The lock has to outlive the copy below. It ends when the function returns, which leaves the
    // surface free for the next probe or draw.
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    uint32_t value = 0;
    std::memcpy(&value, surface.PixelAt(x, y), 4);
    // A pixel stored as 0x00FF0000 comes back as 0xFFFF0000, so expected values are written
    // opaque. A test that cares about alpha has to read the bytes itself.
    return value | 0xFF000000;
}

// Reads whatever is bound as target 0 at the moment of the call, which is a texture's surface
// while a test has one bound.
uint32_t BackPixel(int32_t x, int32_t y) { return Probe(*CDisplay::GetRenderTarget(0), x, y); }

// Fills a texture level from a memory surface of one colour (alpha 0).
void FillLevel(C2DTexture& texture, uint32_t level, uint32_t color)
{
    // Each level halves the size but never goes below one pixel: a 4 by 4 texture has a 2 by 2
    // level 1, and 4 >> 3 would give 0 without the max.
    const int32_t width = static_cast<int32_t>(std::max(1u, texture.Width() >> level));
    const int32_t height = static_cast<int32_t>(std::max(1u, texture.Height() >> level));
    // The source stays A8R8G8B8 whatever the texture's format is, so UpdateLevel has to match the
    // two.
    CBufferSurface source(width, height, CPixelFormat::kA8R8G8B8);
    Ondrel::CSurface::Fill(source, color);
    texture.UpdateLevel(level, source);
}

// Returns the raw four bytes of level 0. Unlike Probe it leaves alpha alone, so callers either
// expect the stored alpha or force it themselves.
uint32_t TexturePixel(C2DTexture& texture, int32_t x, int32_t y)
{
    CDeviceSurface* level = static_cast<CDirect3D2DTexture&>(texture).SurfaceLevel(0);
    D3DLOCKED_RECT locked;
    // The right and bottom edges of a RECT are exclusive, so this covers one pixel. The locked
    // bits then start at that pixel and no pitch arithmetic is needed.
    const RECT one{x, y, x + 1, y + 1};
    EXPECT_EQ(level->LockRect(&locked, &one, D3DLOCK_READONLY), D3D_OK);
    uint32_t value = 0;
    std::memcpy(&value, locked.bits, 4);
    level->UnlockRect();
    return value;
}

class GLDisplay : public ::testing::Test {
protected:
    // The final 0 keeps a value that is already in the environment, so a run can choose another
    // video driver. It has to be set before the first window opens, hence once for the suite.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override { Open(WindowSettings(kWidth, kHeight)); }

    // Tests that need another size or mode call this again after a shutdown. The states are reset
    // before the device is made, so nothing set by an earlier test carries over into the new
    // display.
    void Open(const CDisplaySettings& settings)
    {
        CDisplay::ResetStates();
        CDisplay::Initialize(settings);
        CDisplay::SetCullMode(0);
    }

    void TearDown() override
    {
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }

    // A rectangle of pixels [left, right) x [top, bottom) through the
    // immediate mode, with texture coordinates 0..1 across it.
    static void DrawRect(float left, float top, float right, float bottom, uint32_t color)
    {
        // Positions are scaled by the viewport and not by the back buffer. The two can differ,
        // since changing the mode of a running display leaves its viewport alone.
        const CViewport& viewport = CDisplay::GetViewport();
        const float width = static_cast<float>(viewport.Width());
        const float height = static_cast<float>(viewport.Height());
        CDisplay::Begin(CDisplay::kTriangleStrip);
        // The colour is given once for the whole strip, while the texture coordinate is given
        // again before each position.
        CDisplay::Color(&color);
        // Top left, top right, bottom left, bottom right: in this order the strip's two triangles
        // share the diagonal and cover the whole rectangle.
        const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {left, bottom, 0, 1}, {right, bottom, 1, 1}};
        for (const auto& corner : corners) {
            CDisplay::TexCoord2(0, &corner[2]);
            // Pixels become clip coordinates, with y turned over because it points up there. In a
            // 64 by 48 viewport the pixel corner (16, 12) becomes (-0.5, 0.5). Depth 0.5 lies
            // between the clear depths 0 and 1 that the tests use, so a clear decides whether the
            // rectangle passes.
            const float position[3] = {2 * corner[0] / width - 1, 1 - 2 * corner[1] / height, 0.5f};
            CDisplay::Vertex3(position);
        }
        CDisplay::End();
    }
};

TEST_F(GLDisplay, InitializeOpensEachSizeWindowedAndFullScreen)
{
    const struct {
        int32_t width, height;
        bool fullScreen;
    } kModes[] = {{640, 480, false}, {800, 600, false}, {320, 240, true}, {1024, 768, true}};
    for (const auto& mode : kModes) {
        // SetUp has already opened a display, and each round leaves one behind, so every mode
        // starts from a closed one.
        CDisplay::Shutdown();
        Open(WindowSettings(mode.width, mode.height, mode.fullScreen));
        const std::string label = std::to_string(mode.width) + "x" + std::to_string(mode.height);
        EXPECT_EQ(CDisplay::GetSettings().width, mode.width) << label;
        EXPECT_EQ(CDisplay::GetSettings().IsFullScreen(), mode.fullScreen) << label;
        EXPECT_EQ(CDisplay::GetRenderTarget(0)->width, mode.width) << label;
        EXPECT_EQ(CDisplay::GetRenderTarget(0)->height, mode.height) << label;
        // Viewport edges are inclusive: a width of 640 gives a right edge of 639.
        EXPECT_EQ(CDisplay::GetViewport().right, mode.width - 1) << label;
        EXPECT_EQ(CDisplay::GetViewport().bottom, mode.height - 1) << label;
        // The far corner shows that the back buffer really has the full size and starts out black.
        EXPECT_EQ(BackPixel(mode.width - 1, mode.height - 1), 0xFF000000u) << label;
        EXPECT_EQ(CDisplay::GetDevice()->TextureStageCount(), 8u) << label;
    }
}

TEST_F(GLDisplay, InitializeAgainReplacesTheImmediateBufferButSetModeKeepsIt)
{
    // Each buffer is held here so that its address stays its own: the
    // display's reference is the other one.
    CVertexBuffer* first = DisplayData().defaultBuffer;
    ASSERT_NE(first, nullptr);
    first->AddRef();
    // There is no shutdown in between. Initialize has to drop the display's reference to the old
    // buffer itself, which leaves only the one taken above and so a count of 1.
    CDisplay::Initialize(WindowSettings(80, 60));
    EXPECT_NE(DisplayData().defaultBuffer, first);
    EXPECT_EQ(first->ReferenceCount(), 1);
    first->Release();
    EXPECT_EQ(CDisplay::GetViewport().right, 79);
    EXPECT_EQ(CDisplay::GetViewport().bottom, 59);

    CVertexBuffer* second = DisplayData().defaultBuffer;
    second->AddRef();
    CDisplay::SetMode(WindowSettings(96, 72));
    EXPECT_EQ(DisplayData().defaultBuffer, second);
    // One reference is the display's and one is the test's, so the mode change has neither
    // replaced the buffer nor leaked a reference to it.
    EXPECT_EQ(second->ReferenceCount(), 2);
    second->Release();
    // Only the back buffer follows SetMode here. It is 96 wide while the viewport still ends at 79
    // from the 80 by 60 start.
    EXPECT_EQ(CDisplay::GetViewport().right, 79);
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->width, 96);
    DrawRect(0, 0, 4, 4, 0xFF00FF00);  // the kept buffer still draws
    EXPECT_EQ(BackPixel(1, 1), 0xFF00FF00u);
}

// With no device yet, SetMode has to do the whole start-up, including the viewport. On a running
// display it would leave the viewport as it was.
TEST_F(GLDisplay, SetModeBeforeStartUpStartsTheDisplay)
{
    CDisplay::Shutdown();
    ASSERT_EQ(CDisplay::GetRenderDevice(), nullptr);
    CDisplay::SetMode(WindowSettings(40, 30));
    ASSERT_NE(CDisplay::GetRenderDevice(), nullptr);
    EXPECT_EQ(CDisplay::GetViewport().right, 39);
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->height, 30);
}

TEST_F(GLDisplay, SettingsBecomePresentationParameters)
{
    // A windowed display ignores the 16-bit format asked for and gets X8R8G8B8, while full screen
    // takes the format as given. A vertical sync of 1 waits in both modes, and the 2 and 0 tried
    // here present at once.
    const struct {
        bool fullScreen;
        int32_t verticalSync;
        int32_t backBufferFormat;
        uint32_t interval;
        int32_t expectedFormat;
    } kCases[] = {
        {false, 1, CPixelFormat::kR5G6B5, D3DPRESENT_INTERVAL_DEFAULT, CPixelFormat::kX8R8G8B8},
        {false, 2, CPixelFormat::kR5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE, CPixelFormat::kX8R8G8B8},
        {true, 0, CPixelFormat::kR5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE, CPixelFormat::kR5G6B5},
        {true, 1, CPixelFormat::kX8R8G8B8, D3DPRESENT_INTERVAL_DEFAULT, CPixelFormat::kX8R8G8B8},
    };
    for (const auto& c : kCases) {
        CDisplaySettings settings = WindowSettings(32, 24, c.fullScreen);
        settings.verticalSync = c.verticalSync;
        settings.backBufferFormat = c.backBufferFormat;
        settings.depthStencilFormat = CPixelFormat::kD16;
        // The same display is switched four times without a shutdown, so the cases also cover
        // going from windowed to full screen. The references read below are fetched anew after
        // each switch.
        CDisplay::SetMode(settings);
        const D3DPRESENT_PARAMETERS& parameters = CDisplay::GetDevice()->PresentParameters();
        EXPECT_EQ(parameters.windowed, !c.fullScreen);
        EXPECT_EQ(parameters.presentationInterval, c.interval) << c.verticalSync;
        EXPECT_EQ(CDisplay::GetRenderTarget(0)->format, c.expectedFormat) << c.fullScreen;
        EXPECT_EQ(CDisplay::GetDepthStencil()->format, CPixelFormat::kD16);
    }
}

TEST_F(GLDisplay, ClearFlagsChooseTheTargets)
{
    const uint32_t red = 0xFFFF0000;
    CDisplay::Clear(8, &red, 1.0f, 0);
    EXPECT_EQ(BackPixel(5, 5), red);
    // Depth cleared to 0: nothing at depth 0.5 passes.
    const uint32_t green = 0xFF00FF00;
    // Flags 6 leave the colour alone although green is passed, so the pixel stays red. They do
    // write the depth, and the rectangle at 0.5 then fails against 0.
    CDisplay::Clear(6, &green, 0.0f, 0);
    EXPECT_EQ(BackPixel(5, 5), red);
    DrawRect(0, 0, 16, 16, 0xFF0000FF);
    EXPECT_EQ(BackPixel(5, 5), red);
    // Flag 2 by itself puts the depth back to 1, again without touching the colour. The same
    // rectangle now passes and turns the pixel blue.
    CDisplay::Clear(2, &green, 1.0f, 0);
    DrawRect(0, 0, 16, 16, 0xFF0000FF);
    EXPECT_EQ(BackPixel(5, 5), 0xFF0000FFu);
}

TEST_F(GLDisplay, ClearAfterAViewportChangeClearsOnlyThatViewport)
{
    // The edges are left, top, right, bottom and all inclusive, so this is 10 by 10 pixels:
    // columns 10 to 19 and rows 5 to 14.
    CDisplay::SetViewport(CViewport(10, 5, 19, 14));
    const uint32_t white = 0xFFFFFFFF;
    CDisplay::Clear(1, &white, 1.0f, 0);
    EXPECT_EQ(BackPixel(10, 5), white);
    EXPECT_EQ(BackPixel(19, 14), white);
    // These three pixels lie one step outside the left, right and bottom edges, where an edge
    // wrongly taken as exclusive or one too wide would show.
    EXPECT_EQ(BackPixel(9, 5), 0xFF000000u);
    EXPECT_EQ(BackPixel(20, 14), 0xFF000000u);
    EXPECT_EQ(BackPixel(10, 15), 0xFF000000u);
}

TEST_F(GLDisplay, DynamicBuffersLockTheirRingInTurnAndVerticesLandWhereAsked)
{
    const CVertexFormat format(kVertexPosition | kVertexDiffuse, 0);
    CVertexBuffer* buffer = CDisplay::CreateVertexBuffer(4, format, CDisplay::kDynamicBuffer);
    ASSERT_NE(buffer, nullptr);
    buffer->AddRef();
    std::vector<const CDeviceBuffer*> locked;
    // Four locks are enough to see the ring close: the first three device buffers follow one
    // another, and the fourth lock is back on the first.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(buffer->Lock(0, 0, 0), D3D_OK);
        // The device buffer is noted while locked, because it is the lock that moves the ring on.
        locked.push_back(buffer->DeviceBuffer());
        buffer->Unlock();
    }
    EXPECT_NE(locked[0], locked[1]);
    EXPECT_NE(locked[1], locked[2]);
    EXPECT_EQ(locked[0], locked[3]);
    buffer->Release();

    CVertexBuffer* quad = CDisplay::CreateVertexBuffer(6, format, 0);
    quad->AddRef();
    CVertex vertices[4];
    const float corners[4][2] = {{-1, 1}, {0, 1}, {-1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].position[0] = corners[i][0];
        vertices[i].position[1] = corners[i][1];
        vertices[i].position[2] = 0.5f;
        vertices[i].diffuse = 0xFF00FF00;
    }
    // Four vertices go in from index 2, which fills the six-vertex buffer exactly to its end.
    // Source vertex 0 lands at 2 and source vertex 3, with x = 0, at 5.
    ASSERT_EQ(quad->SetVertices(vertices, 4, 2), D3D_OK);
    CVertex readBack[6];
    ASSERT_EQ(quad->GetVertices(readBack, 6, 0), D3D_OK);
    EXPECT_EQ(readBack[2].diffuse, 0xFF00FF00u);
    EXPECT_EQ(readBack[5].position[0], 0.0f);
    // Index 1 lies before the written range and still reads as zero.
    EXPECT_EQ(readBack[1].diffuse, 0u);
    quad->Release();
}

TEST_F(GLDisplay, TextureUsageChoosesThePool)
{
    // Textures without a usage stay out of the device's list. The dynamic, render target and depth
    // ones are entered in it, and have to leave it when they are destroyed.
    const struct {
        uint32_t usage;
        CPixelFormat format;
        bool registered;
    } kCases[] = {
        {0, CPixelFormat::kA8R8G8B8, false},
        {kTextureDynamic, CPixelFormat::kA8R8G8B8, true},
        {kTextureRenderTarget, CPixelFormat::kX8R8G8B8, true},
        {kTextureDepthStencil, CPixelFormat::kD24S8, true},
    };
    CDirect3DDevice* device = CDisplay::GetDevice();
    for (const auto& c : kCases) {
        const size_t before = device->TextureCount();
        C2DTexture* texture = CDisplay::Create2DTexture(8, 8, c.format, 1, c.usage, nullptr);
        ASSERT_NE(texture, nullptr);
        // A new texture is handed over without a reference held for the caller. Taking one here
        // makes the Release below the last, which destroys the texture and brings the count back.
        texture->AddRef();
        EXPECT_EQ(device->TextureCount(), before + (c.registered ? 1 : 0)) << c.usage;
        texture->Release();
        EXPECT_EQ(device->TextureCount(), before) << c.usage;
    }
    // A depth format without the depth usage is refused by an exception and not by a null result.
    EXPECT_THROW(CDisplay::Create2DTexture(8, 8, CPixelFormat::kD24S8, 1, 0, nullptr), Ondrel::CDirectXException);
}

TEST_F(GLDisplay, MipLevelUpdatesAreDrawnWhenMinified)
{
    C2DTexture* texture = CDisplay::Create2DTexture(4, 4, CPixelFormat::kX8R8G8B8, 2, 0, nullptr);
    texture->AddRef();
    FillLevel(*texture, 0, 0xFFFF0000);
    // The two levels get different colours, so the colour on screen tells which level was sampled.
    FillLevel(*texture, 1, 0xFF00FF00);
    CDisplay::SetTexture(0, texture);
    CDisplay::SetStageMode(0, 3);
    CDisplay::SetTextureFilter(0, 1, 1, 1);
    // Four texels over two pixels is a reduction by 2, which selects level 1. The 8 by 8 rectangle
    // further down enlarges the texture and so uses level 0.
    DrawRect(0, 0, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(BackPixel(0, 0), 0xFF00FF00u);
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(BackPixel(4, 4), 0xFFFF0000u);
    // The stage lets go of the texture before the test gives up its own reference, so the display
    // is not left with a texture on its way out.
    CDisplay::SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDisplay, PalettizedTexturesFollowALaterPaletteLoad)
{
    CPalette* palette = CDisplay::CreatePalette(256, CPixelFormat::kA8B8G8R8);
    palette->AddRef();
    C2DTexture* texture = CDisplay::Create2DTexture(2, 2, CPixelFormat::kP8, 1, 0, palette);
    texture->AddRef();
    CBufferSurface indices(2, 2, CPixelFormat::kP8);
    Ondrel::CSurface::Fill(indices, 7);
    texture->UpdateLevel(0, indices);

    // One row with a column for each palette entry, so entry 7 is the pixel at (7, 0). All others
    // are zero, and only index 7 can give a colour.
    CBufferSurface entries(256, 1, CPixelFormat::kA8B8G8R8);
    Ondrel::CSurface::Fill(entries, 0);
    const auto loadEntry7 = [&](uint32_t bytes) {
        // The lock closes with the lambda, before Load reads the entries.
        Ondrel::CSurface::CScopedLock lock(entries, Ondrel::kSurfaceLockTarget);
        std::memcpy(entries.PixelAt(7, 0), &bytes, 4);
    };
    loadEntry7(0xFF0000FF);  // red, green, blue, flags bytes: red
    palette->Load(entries);
    CDisplay::SetTexture(0, texture);
    CDisplay::SetStageMode(0, 3);
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(BackPixel(3, 3), 0xFFFF0000u);

    // In memory the bytes are 00 00 FF FF, that is red 0, green 0, blue 255, flags 255. The back
    // buffer keeps blue in the lowest byte, so the same colour reads back as 0xFF0000FF.
    loadEntry7(0xFFFF0000);  // blue
    palette->Load(entries);
    // The texture is neither updated nor set again. The new colour can only arrive because loading
    // a palette reaches the textures that use it.
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(BackPixel(3, 3), 0xFF0000FFu);
    CDisplay::SetTexture(0, nullptr);
    texture->Release();
    palette->Release();
}

TEST_F(GLDisplay, The65thPaletteIsRefusedAndFreedNumbersAreReused)
{
    std::vector<CPalette*> palettes;
    // Numbers are given out in ascending order from 0, and all of them are in use after the loop.
    for (int i = 0; i < CDirect3DPalette::kPaletteCount; ++i) {
        palettes.push_back(CDisplay::CreatePalette(256, CPixelFormat::kA8B8G8R8));
        palettes.back()->AddRef();
        EXPECT_EQ(static_cast<CDirect3DPalette*>(palettes.back())->Number(), i);
    }
    CPalette* extra = CDisplay::CreatePalette(256, CPixelFormat::kA8B8G8R8);
    // Running out of numbers does not throw. The palette is still created and carries -1 as its
    // number.
    EXPECT_EQ(static_cast<CDirect3DPalette*>(extra)->Number(), -1);
    // No reference was ever taken on this one, so it is deleted directly.
    delete extra;
    // The last reference goes, which frees number 40. As it is the only free one, the next palette
    // has to receive it.
    palettes[40]->Release();
    palettes[40] = CDisplay::CreatePalette(256, CPixelFormat::kA8B8G8R8);
    palettes[40]->AddRef();
    EXPECT_EQ(static_cast<CDirect3DPalette*>(palettes[40])->Number(), 40);
    for (CPalette* palette : palettes)
        palette->Release();
}

TEST_F(GLDisplay, ViewportLocksAddressTheViewportsTopLeftPixel)
{
    Ondrel::CDirectDrawSurface surface;
    surface.Create(32, 24, CPixelFormat::kX8R8G8B8, 0);
    surface.Clear(0xFF000000);
    const CViewport viewport(20, 10, 29, 19);
    // While the viewport is locked, bits and PixelAt count from its corner. PixelAt(9, 9) is
    // therefore surface pixel (29, 19), the last one inside.
    surface.LockViewport(&viewport);
    uint32_t white = 0xFFFFFFFF;
    std::memcpy(surface.bits, &white, 4);
    std::memcpy(surface.PixelAt(9, 9), &white, 4);
    // Probe takes a lock of its own, so the viewport lock has to be closed first.
    surface.UnlockViewport(&viewport);
    EXPECT_EQ(Probe(surface, 20, 10), white);
    EXPECT_EQ(Probe(surface, 29, 19), white);
    EXPECT_EQ(Probe(surface, 19, 10), 0xFF000000u);

    // The same check on a surface backed by a texture. Its neighbour at (21, 10) shows that only
    // the four bytes at the corner changed.
    Ondrel::CDirectDrawSurface textured;
    textured.Create(32, 24, CPixelFormat::kA8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    textured.Clear(0xFF000000);
    textured.LockViewport(&viewport);
    std::memcpy(textured.bits, &white, 4);
    textured.UnlockViewport(&viewport);
    EXPECT_EQ(Probe(textured, 20, 10), white);
    EXPECT_EQ(Probe(textured, 21, 10), 0xFF000000u);
}

TEST_F(GLDisplay, BackBufferKeepsThePictureAndProcessorWritesAcrossPresent)
{
    DrawRect(0, 0, 4, 4, 0xFFFFFF00);
    CDirect3DSurface& back = *CDisplay::GetRenderTarget(0);
    {
        // The inner block closes this lock before Present runs. The pixel at (30, 20) lies outside
        // the drawn rectangle, so drawn and written pixels are checked separately.
        Ondrel::CSurface::CScopedLock lock(back, Ondrel::kSurfaceLockTarget);
        const uint32_t value = 0xFF123456;
        std::memcpy(back.PixelAt(30, 20), &value, 4);
    }
    CDisplay::Present();
    EXPECT_EQ(BackPixel(30, 20), 0xFF123456u);
    EXPECT_EQ(BackPixel(2, 2), 0xFFFFFF00u);
}

TEST_F(GLDisplay, RenderTargetsAreBoundAndUnbound)
{
    C2DTexture* texture = CDisplay::Create2DTexture(16, 16, CPixelFormat::kA8R8G8B8, 1, kTextureRenderTarget, nullptr);
    texture->AddRef();
    // Kept only to compare with later: the display's own back buffer, to which unbinding has to
    // return.
    CDirect3DSurface* own = CDisplay::GetRenderTarget(0);
    SRenderTargetBinding binding;
    binding.targets[0].texture = texture;
    CDisplay::SetRenderTargets(binding);
    EXPECT_NE(CDisplay::GetRenderTarget(0), own);
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->width, 16);
    CDisplay::GetRenderDevice()->Clear(D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
    // The texture's memory and the bound target have to show the same pixel, which proves that the
    // target is the texture's own surface and not a copy.
    EXPECT_EQ(TexturePixel(*texture, 8, 8), 0xFF00FFFFu);
    EXPECT_EQ(BackPixel(8, 8), 0xFF00FFFFu);

    // A binding with no texture in it brings back the display's own target. That one is still
    // black, so the clear above did not reach it.
    CDisplay::SetRenderTargets(SRenderTargetBinding());
    EXPECT_EQ(CDisplay::GetRenderTarget(0), own);
    EXPECT_EQ(BackPixel(8, 8), 0xFF000000u);
    texture->Release();
}

TEST_F(GLDisplay, CopyFrameBufferScalesIntoTheTexture)
{
    // The red covers the top left quarter of the 64 by 48 frame. Halved into 32 by 24, it ends at
    // column 15 and row 11, so (15, 11) is red and (16, 12) is already black.
    DrawRect(0, 0, 32, 24, 0xFFFF0000);
    C2DTexture* texture = CDisplay::Create2DTexture(32, 24, CPixelFormat::kX8R8G8B8, 1, 0, nullptr);
    texture->AddRef();
    CDisplay::CopyFrameBuffer(texture);
    // The alpha byte of an X8R8G8B8 pixel carries no meaning, so it is forced before comparing.
    EXPECT_EQ(TexturePixel(*texture, 15, 11) | 0xFF000000, 0xFFFF0000u);
    EXPECT_EQ(TexturePixel(*texture, 16, 12) | 0xFF000000, 0xFF000000u);
    C2DTexture* copy = CDisplay::Create2DTexture(32, 24, CPixelFormat::kX8R8G8B8, 1, 0, nullptr);
    copy->AddRef();
    CDisplay::CopyTexture(texture, copy);
    EXPECT_EQ(TexturePixel(*copy, 15, 11) | 0xFF000000, 0xFFFF0000u);
    copy->Release();
    texture->Release();
}

TEST_F(GLDisplay, ModeChangeKeepsManagedTexturesAndEmptiesRenderTargets)
{
    C2DTexture* managed = CDisplay::Create2DTexture(4, 4, CPixelFormat::kA8R8G8B8, 1, 0, nullptr);
    managed->AddRef();
    FillLevel(*managed, 0, 0xFF336699);
    C2DTexture* target = CDisplay::Create2DTexture(4, 4, CPixelFormat::kA8R8G8B8, 1, kTextureRenderTarget, nullptr);
    target->AddRef();
    FillLevel(*target, 0, 0xFF996633);
    // Asserted before the mode change, so that the zero found afterwards means the content was
    // lost and not that it never arrived. FillLevel leaves alpha 0, hence 0x996633.
    ASSERT_EQ(TexturePixel(*target, 1, 1), 0x996633u);

    // The effect is alive only so that the mode change has one to carry through the device reset.
    CEffect* effect = CDisplay::CreateEffect();
    effect->AddRef();
    CDisplay::SetMode(WindowSettings(80, 60));
    effect->Release();
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->width, 80);
    EXPECT_EQ(CDisplay::GetSettings().height, 60);
    EXPECT_EQ(TexturePixel(*managed, 1, 1), 0x336699u);
    EXPECT_EQ(TexturePixel(*target, 1, 1), 0u);
    target->Release();
    managed->Release();
}

TEST_F(GLDisplay, FocusLossReleasesAndFocusRestoresDeviceResources)
{
    CWindow& window = *CWindow::GetCurrent();
    // Settles the events of opening the window, so that the loss of focus below starts from an
    // active display.
    window.Pump();
    ASSERT_TRUE(CDisplay::IsActive());
    C2DTexture* managed = CDisplay::Create2DTexture(4, 4, CPixelFormat::kA8R8G8B8, 1, 0, nullptr);
    managed->AddRef();
    FillLevel(*managed, 0, 0xFF336699);
    C2DTexture* target = CDisplay::Create2DTexture(4, 4, CPixelFormat::kA8R8G8B8, 1, kTextureRenderTarget, nullptr);
    target->AddRef();
    C2DTexture* goneWhileLost = CDisplay::Create2DTexture(4, 4, CPixelFormat::kA8R8G8B8, 1, kTextureDynamic, nullptr);
    goneWhileLost->AddRef();
    FillLevel(*target, 0, 0xFF996633);
    // Counts both the render target and the dynamic texture, but not the managed one.
    const size_t registered = CDisplay::GetDevice()->TextureCount();

    Platform::InjectFocus(CDisplay::GetWindowHandle(), false);
    window.Pump();
    ASSERT_FALSE(CDisplay::IsActive());
    // The released back buffer gives no pixels to software drawing.
    Ondrel::CSurface::Fill(*CDisplay::GetRenderTarget(0), 0xFFFFFFFF);
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->bits, nullptr);
    EXPECT_EQ(target->DeviceTexture(), nullptr);
    EXPECT_NE(managed->DeviceTexture(), nullptr);
    // Destroyed while the device is lost. It has to leave the device's list now, or the restore
    // below would reach a texture that no longer exists.
    goneWhileLost->Release();
    EXPECT_EQ(CDisplay::GetDevice()->TextureCount(), registered - 1);

    Platform::InjectFocus(CDisplay::GetWindowHandle(), true);
    window.Pump();
    ASSERT_TRUE(CDisplay::IsActive());
    // The device texture exists again under the same object, but its pixels are gone and read as
    // 0. The managed texture has kept its content.
    ASSERT_NE(target->DeviceTexture(), nullptr);
    EXPECT_EQ(TexturePixel(*target, 1, 1), 0u);
    EXPECT_EQ(TexturePixel(*managed, 1, 1), 0x336699u);
    EXPECT_EQ(CDisplay::GetRenderTarget(0)->width, kWidth);
    target->Release();
    managed->Release();
}

TEST_F(GLDisplay, DepthSurfacesAreDepthBuffersInAnyMemory)
{
    CDirect3DSurface* depth = CDisplay::CreateSurface(16, 16, CPixelFormat::kD24S8, 1);
    ASSERT_NE(depth->DeviceSurface(), nullptr);
    EXPECT_TRUE(depth->DeviceSurface()->Desc().usage & D3DUSAGE_DEPTHSTENCIL);
    // Taken while the depth surface is alive, so deleting it has to lower the count by exactly
    // one.
    const size_t surfaces = CDisplay::GetDevice()->SurfaceCount();
    delete depth;
    EXPECT_EQ(CDisplay::GetDevice()->SurfaceCount(), surfaces - 1);
}

TEST_F(GLDisplay, DeviceContextsLockTheirSurfaceUntilReleased)
{
    Ondrel::CDirectDrawSurface surface;
    surface.Create(16, 16, CPixelFormat::kX8R8G8B8, 0);
    Platform::CDeviceContext* context = surface.GetDC();
    ASSERT_NE(context, nullptr);
    // The surface stays locked as long as its context is out, so a second request throws.
    EXPECT_THROW(surface.GetDC(), Ondrel::CDirectXException);
    // The pointer is never used as a context; it is simply a value the surface did not hand out.
    // The refusal must leave the real context in force, as its release on the next line shows.
    EXPECT_THROW(surface.ReleaseDC(reinterpret_cast<Platform::CDeviceContext*>(&surface)), Ondrel::CDirectXException);
    surface.ReleaseDC(context);
    Platform::CDeviceContext* again = surface.GetDC();
    EXPECT_NE(again, nullptr);
    surface.ReleaseDC(again);

    Ondrel::CDirectDrawSurface low;
    low.Create(16, 16, CPixelFormat::kR5G6B5, 0);
    // A 16-bit surface cannot give a context and throws, while the 32-bit surfaces here, plain or
    // textured, can.
    EXPECT_THROW(low.GetDC(), Ondrel::CDirectXException);

    Ondrel::CDirectDrawSurface textured;
    textured.Create(16, 16, CPixelFormat::kA8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    Platform::CDeviceContext* textureContext = textured.GetDC();
    EXPECT_NE(textureContext, nullptr);
    textured.ReleaseDC(textureContext);
}

TEST_F(GLDisplay, BlitsCopyOnTheDeviceOrConvert)
{
    Ondrel::CDirectDrawSurface source;
    source.Create(8, 8, CPixelFormat::kX8R8G8B8, 0);
    source.Clear(0xFFFF0000);
    // The inclusive edges 0 to 3 make a 4 by 4 green quarter. Stretched from 8 to 16 pixels it
    // covers 0 to 7, so the boundary falls between (7, 7) and (8, 8).
    source.Clear(CViewport(0, 0, 3, 3), 0xFF00FF00);
    Ondrel::CDirectDrawSurface target;
    target.Create(16, 16, CPixelFormat::kX8R8G8B8, 0);
    target.Clear(0xFF000000);
    Ondrel::CSurface::Blit(target, source, 0);  // whole onto whole: stretched
    EXPECT_EQ(Probe(target, 7, 7), 0xFF00FF00u);
    EXPECT_EQ(Probe(target, 8, 8), 0xFFFF0000u);
    target.Clear(0xFF000000);
    // Both rectangles are 4 by 4, so nothing is stretched. The source part is wholly red, and (4,
    // 4), just outside the destination, stays black.
    Ondrel::CSurface::BlitRect(target, CViewport(0, 0, 3, 3), source, CViewport(4, 4, 7, 7), 0);
    EXPECT_EQ(Probe(target, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(Probe(target, 4, 4), 0xFF000000u);

    // A 16-bit surface onto a texture converts: raw 0 stays 0, the rest is opaque.
    Ondrel::CDirectDrawSurface low;
    low.Create(4, 4, CPixelFormat::kR5G6B5, Ondrel::CDirectDrawSurface::kSystemMemory);
    low.Clear(0xFFFFFFFF);
    low.Clear(CViewport(0, 0, 0, 0), 0);
    Ondrel::CDirectDrawSurface textured;
    textured.Create(4, 4, CPixelFormat::kA8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    Ondrel::CSurface::Blit(textured, low, 0);
    // Five bits of 31 shifted up by 3 give F8, and six bits of 63 shifted up by 2 give FC. The low
    // bits stay zero, so white does not become FFFFFF.
    EXPECT_EQ(Probe(textured, 1, 1), 0xFFF8FCF8u);
    // Read by hand because Probe would force the alpha and hide that this pixel is fully zero.
    // Starting from 1 makes sure that the zero comes from the surface.
    Ondrel::CSurface::CScopedLock lock(textured, Ondrel::kSurfaceLockSource);
    uint32_t first = 1;
    std::memcpy(&first, textured.PixelAt(0, 0), 4);
    EXPECT_EQ(first, 0u);
}

}  // namespace
