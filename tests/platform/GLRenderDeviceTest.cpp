/*
 * Draws small pictures through a Direct3D 9 style device running on OpenGL and checks exact pixel
 * values, return codes and device state. The fixture opens a window, creates a device and installs
 * a projection that lets vertices be given in pixels. Drawing helpers upload vertices, bind them
 * and draw; reading helpers lock one pixel of a surface and return it. State set by a helper stays
 * on the device until changed, and some tests rely on this, drawing once just to leave a vertex
 * buffer bound. Bound objects are passed as raw pointers, so their owners must outlive their use.
 */
#include "platform/GLRenderDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/GLDevice.h"
#include "tests/support/GLTestWindow.h"

using namespace Platform;

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
// Must match the layout of SColorVertex: 12 bytes of position, then 4 of colour, 16 in all.
constexpr uint32_t kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// The shifted 1 asks for one texture coordinate set, which has two floats by default, so a vertex
// is 20 bytes as in STexturedVertex.
constexpr uint32_t kTexturedFvf = D3DFVF_XYZ | (1 << D3DFVF_TEXCOUNT_SHIFT);

struct SColorVertex {
    float x, y, z;
    uint32_t color;
};
struct STexturedVertex {
    float x, y, z, u, v;
};

// Maps pixel coordinates (x right, y down) to Direct3D's clip space.
std::array<float, 16> PixelProjection(float width, float height)
{
    // Laid out for row vectors, with the translation in the last row: x becomes 2x/width - 1 and y
    // becomes 1 - 2y/height. For 64x48, (0, 0) goes to (-1, 1) and (64, 48) to (1, -1). z passes
    // through and w stays 1, so a vertex's z is its depth.
    return {2 / width, 0, 0, 0, 0, -2 / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
}

// GoogleTest builds a new instance for each test, so render states, bindings and back buffer
// contents don't carry over from one test to the next.
class GLRenderDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = CreateFlatTestDevice(window.Handle(), kWidth, kHeight);
        // A fatal failure here makes GoogleTest skip the test body, so tests can use the device
        // without checking it for null.
        ASSERT_NE(device, nullptr);
        const auto projection = PixelProjection(kWidth, kHeight);
        device->SetTransform(D3DTS_PROJECTION, projection.data());
    }

    void TearDown() override
    {
        // Buffers go before the device that created them; the explicit order here doesn't depend
        // on how the members are declared.
        buffers.clear();
        device.reset();
    }

    // Locks a rectangle of one pixel, so the returned bits start at that pixel and no pitch is
    // needed. It copies four bytes, so the surface must have 32 bits a pixel.
    uint32_t Pixel(CDeviceSurface* surface, int32_t x, int32_t y)
    {
        D3DLOCKED_RECT locked;
        const RECT one{x, y, x + 1, y + 1};
        EXPECT_EQ(surface->LockRect(&locked, &one, D3DLOCK_READONLY), D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, locked.bits, 4);
        surface->UnlockRect();
        return value;
    }
    // Forces alpha to 255 so that comparisons depend on colour alone: a stored 0x00FF0000 is
    // returned as 0xFFFF0000.
    uint32_t BackPixel(int32_t x, int32_t y) { return Pixel(device->GetBackBuffer(), x, y) | 0xFF000000; }

    // Uploads the vertices to a new buffer, binds it as stream 0 and draws from vertex 0. The
    // format must describe Vertex exactly, since sizeof(Vertex) is used as the stride. A failed
    // ASSERT leaves only this function, and the calling test goes on.
    template <typename Vertex>
    void Draw(const std::vector<Vertex>& vertices, uint32_t fvf, D3DPRIMITIVETYPE type, uint32_t primitives)
    {
        std::unique_ptr<CDeviceBuffer> buffer;
        const uint32_t length = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
        ASSERT_EQ(device->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), length);
        buffer->Unlock();
        device->SetFVF(fvf);
        device->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        EXPECT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
        // The device was given a raw pointer, so the buffer has to live on after the draw. Moving
        // the owner doesn't move the buffer, and the binding still holds for later draws.
        buffers.push_back(std::move(buffer));
    }

    // A rectangle of pixels [left, right) x [top, bottom) in one colour.
    void DrawRect(float left, float top, float right, float bottom, uint32_t color)
    {
        // Strip order is top-left, top-right, bottom-left, bottom-right. The first triangle is
        // clockwise on the screen, and a strip flips the winding of every second triangle, so both
        // halves face the same way.
        Draw<SColorVertex>({{left, top, 0, color}, {right, top, 0, color}, {left, bottom, 0, color},
                            {right, bottom, 0, color}},
                           kColorFvf, D3DPT_TRIANGLESTRIP, 2);
    }

    void DrawTexturedRect(float left, float top, float right, float bottom)
    {
        // v is 0 at the top edge and 1 at the bottom, so the first row of texture memory should
        // land on the top row of the rectangle.
        Draw<STexturedVertex>({{left, top, 0, 0, 0}, {right, top, 0, 1, 0}, {left, bottom, 0, 0, 1},
                               {right, bottom, 0, 1, 1}},
                              kTexturedFvf, D3DPT_TRIANGLESTRIP, 2);
    }

    std::unique_ptr<CDeviceTexture> MakeTexture(uint32_t width, uint32_t height, CPixelFormat format, uint32_t levels,
                                                uint32_t usage = 0)
    {
        D3DTEXTURE_DESC desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.levels = levels;
        desc.usage = usage;
        std::unique_ptr<CDeviceTexture> texture;
        EXPECT_EQ(device->CreateTexture(desc, &texture), D3D_OK);
        return texture;
    }

    // Copies the whole level in one block and ignores the pitch, so it suits only levels whose
    // rows are tightly packed. The caller must pass no more pixels than the level holds; for cube
    // and volume textures the faces or slices follow one another in the same vector.
    template <typename Pixel>
    void FillLevel(CDeviceTexture& texture, uint32_t level, const std::vector<Pixel>& pixels)
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture.LockRect(level, &locked, 0), D3D_OK);
        std::memcpy(locked.bits, pixels.data(), pixels.size() * sizeof(Pixel));
        texture.UnlockRect(level);
    }

    // Declared before the device so that it is destroyed after it: members are destroyed in
    // reverse order.
    CGLTestWindow window{kWidth, kHeight};
    std::unique_ptr<CGLRenderDevice> device;
    // Owns each buffer that Draw made during the test; the last element is the one bound most
    // recently by Draw.
    std::vector<std::unique_ptr<CDeviceBuffer>> buffers;
};

TEST_F(GLRenderDevice, ClearFillsOnlyTheViewport)
{
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    D3DVIEWPORT9 viewport;
    // The viewport covers x from 10 to 29 and y from 5 to 14. The probes take its first and last
    // pixels, their neighbours just outside each edge, and two far corners of the target.
    viewport.x = 10;
    viewport.y = 5;
    viewport.width = 20;
    viewport.height = 10;
    ASSERT_EQ(device->SetViewport(viewport), D3D_OK);
    device->Clear(D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    const struct {
        int32_t x, y;
        uint32_t expected;
    } kProbes[] = {
        {10, 5, 0xFFFF0000}, {29, 14, 0xFFFF0000}, {9, 5, 0xFF102030}, {30, 14, 0xFF102030},
        {10, 4, 0xFF102030}, {10, 15, 0xFF102030}, {0, 0, 0xFF102030}, {63, 47, 0xFF102030},
    };
    for (const auto& probe : kProbes)
        EXPECT_EQ(BackPixel(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
}

TEST_F(GLRenderDevice, ViewportOutsideTheTargetIsRefused)
{
    D3DVIEWPORT9 viewport;
    viewport.width = kWidth + 1;
    viewport.height = kHeight;
    EXPECT_EQ(device->SetViewport(viewport), D3DERR_INVALIDCALL);
    // A refused viewport must leave the old one in place, so the width is still 64 and not 65.
    EXPECT_EQ(device->State().viewport.width, kWidth);
}

TEST_F(GLRenderDevice, RectanglesCoverExactlyTheirPixels)
{
    device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Covers x from 4 to 13 and y from 6 to 15. The right and bottom edges are exclusive, so (13,
    // 15) is painted while (14, 6) and (4, 16) keep the background.
    DrawRect(4, 6, 14, 16, 0xFF00FF00);
    const struct {
        int32_t x, y;
        uint32_t expected;
    } kProbes[] = {
        {4, 6, 0xFF00FF00}, {13, 15, 0xFF00FF00}, {3, 6, 0xFF000000}, {14, 6, 0xFF000000},
        {4, 5, 0xFF000000}, {4, 16, 0xFF000000},
    };
    for (const auto& probe : kProbes)
        EXPECT_EQ(BackPixel(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
}

// A target without alpha reads as alpha 1 to every factor that reads it,
// whatever alpha the draws before wrote into it.
TEST_F(GLRenderDevice, TargetsWithoutAlphaBlendWithDestinationAlphaOne)
{
    struct SCase {
        uint32_t sourceBlend, destinationBlend, expected;
    };
    // Red with alpha 0x80 is drawn over blue, with destination alpha counted as 1. DESTALPHA with
    // ZERO gives red * 1, and INVDESTALPHA with ONE gives red * 0 + blue. SRCALPHASAT is
    // min(source alpha, 1 - destination alpha) = 0, which also leaves blue. ONE with DESTALPHA
    // adds both to magenta, and ONE with INVDESTALPHA drops the blue.
    const SCase cases[] = {
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xFFFF0000u},
        {D3DBLEND_INVDESTALPHA, D3DBLEND_ONE, 0xFF0000FFu},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0xFF0000FFu},
        {D3DBLEND_ONE, D3DBLEND_DESTALPHA, 0xFFFF00FFu},
        {D3DBLEND_ONE, D3DBLEND_INVDESTALPHA, 0xFFFF0000u},
    };
    for (const SCase& c : cases) {
        // The previous round left blending on. It has to be off here so that the blue rectangle is
        // written as it is, with alpha 0, which a wrong read of destination alpha would then
        // reveal.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->Clear(D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        DrawRect(0, 0, 4, 4, 0x000000FF);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, c.sourceBlend);
        device->SetRenderState(D3DRS_DESTBLEND, c.destinationBlend);
        DrawRect(0, 0, 4, 4, 0x80FF0000);
        EXPECT_EQ(BackPixel(1, 1), c.expected) << c.sourceBlend << " " << c.destinationBlend;
    }
}

TEST_F(GLRenderDevice, BlendWeightsAreSkippedToFindTheColour)
{
    struct SBlendedVertex {
        float x, y, z, weight;
        uint32_t indices;
        uint32_t color;
    };
    // XYZB2 declares two blend values, and LASTBETA_UBYTE4 makes the last one four packed index
    // bytes. The colour therefore starts at 12 + 4 + 4 = 20 bytes. A reader that missed either
    // value would take the weight or the indices for the colour, and the pixel would not be red.
    constexpr uint32_t kFvf = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE;
    const uint32_t red = 0xFFFF0000;
    Draw<SBlendedVertex>({{0, 0, 0, 0.5f, 0x01020304, red}, {4, 0, 0, 0.5f, 0x01020304, red},
                          {0, 4, 0, 0.5f, 0x01020304, red}, {4, 4, 0, 0.5f, 0x01020304, red}},
                         kFvf, D3DPT_TRIANGLESTRIP, 2);
    EXPECT_EQ(BackPixel(1, 1), red);
}

TEST_F(GLRenderDevice, CullModesKeepClockwiseFrontFaces)
{
    // The mode names the winding that is thrown away: D3DCULL_CCW drops counter-clockwise
    // triangles and keeps clockwise ones.
    const struct {
        uint32_t cull;
        bool clockwise;
        bool drawn;
    } kCases[] = {
        {D3DCULL_CCW, true, true}, {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
        {D3DCULL_CW, false, true}, {D3DCULL_NONE, false, true},
    };
    for (const auto& c : kCases) {
        device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        const uint32_t color = 0xFFFFFFFF;
        // Top-left, top-right, bottom-left is clockwise on the screen.
        const SColorVertex a{0, 0, 0, color};
        const SColorVertex b{8, 0, 0, color};
        const SColorVertex d{0, 8, 0, color};
        // Swapping the last two corners reverses the winding but covers the same area, so pixel
        // (1, 1) lies inside the triangle either way.
        if (c.clockwise)
            Draw<SColorVertex>({a, b, d}, kColorFvf, D3DPT_TRIANGLELIST, 1);
        else
            Draw<SColorVertex>({a, d, b}, kColorFvf, D3DPT_TRIANGLELIST, 1);
        EXPECT_EQ(BackPixel(1, 1), c.drawn ? color : 0xFF000000u) << c.cull << " " << c.clockwise;
    }
}

TEST_F(GLRenderDevice, DepthRunsFromZeroToOneAndClipsOutside)
{
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Draws an 8x8 square at one depth and returns a pixel inside it. Colour and depth carry over
    // between calls, so the order of the checks below matters.
    const auto drawAt = [&](float z, uint32_t color) {
        Draw<SColorVertex>({{0, 0, z, color}, {8, 0, z, color}, {0, 8, z, color}, {8, 8, z, color}}, kColorFvf,
                           D3DPT_TRIANGLESTRIP, 2);
        return BackPixel(2, 2);
    };
    EXPECT_EQ(drawAt(0.8f, 0xFFFF0000), 0xFFFF0000u);
    EXPECT_EQ(drawAt(0.2f, 0xFF00FF00), 0xFF00FF00u);
    EXPECT_EQ(drawAt(0.5f, 0xFF0000FF), 0xFF00FF00u);  // behind
    // Resets only depth and leaves the green picture. A square at -0.1 would now pass a depth test
    // against 1, so green staying shows that it was clipped. A depth range of -1 to 1 would have
    // let it through.
    device->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    EXPECT_EQ(drawAt(-0.1f, 0xFFFFFFFF), 0xFF00FF00u);  // in front of the near plane
    EXPECT_EQ(drawAt(1.1f, 0xFFFFFFFF), 0xFF00FF00u);   // beyond the far plane
    // Zero lies exactly on the near plane and still counts as inside.
    EXPECT_EQ(drawAt(0.0f, 0xFFFFFF00), 0xFFFFFF00u);
}

TEST_F(GLRenderDevice, TexturesAreSampledTopRowFirst)
{
    auto texture = MakeTexture(2, 2, CPixelFormat::kA8R8G8B8, 1);
    // Red and green form the top row, blue and white the bottom one. Each texel covers 4x4 pixels
    // of the square, so an upside-down upload would show blue at (1, 1).
    FillLevel<uint32_t>(*texture, 0, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device->SetTexture(0, texture.get());
    DrawTexturedRect(0, 0, 8, 8);
    EXPECT_EQ(BackPixel(1, 1), 0xFFFF0000);
    EXPECT_EQ(BackPixel(6, 1), 0xFF00FF00);
    EXPECT_EQ(BackPixel(1, 6), 0xFF0000FF);
    EXPECT_EQ(BackPixel(6, 6), 0xFFFFFFFF);
}

TEST_F(GLRenderDevice, MipLevelsAreSampledWhenMinified)
{
    // The two levels get different colours, so the pixel tells which one was sampled. Squeezing
    // 4x4 texels into 2x2 pixels gives two texels a pixel, and log2(2) = 1 selects level 1, which
    // is green. Without a mip filter only level 0 is read, which is red.
    auto texture = MakeTexture(4, 4, CPixelFormat::kX8R8G8B8, 2);
    FillLevel<uint32_t>(*texture, 0, std::vector<uint32_t>(16, 0xFFFF0000));
    FillLevel<uint32_t>(*texture, 1, std::vector<uint32_t>(4, 0xFF00FF00));
    device->SetTexture(0, texture.get());
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    DrawTexturedRect(0, 0, 2, 2);
    EXPECT_EQ(BackPixel(0, 0), 0xFF00FF00);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    DrawTexturedRect(0, 0, 2, 2);
    EXPECT_EQ(BackPixel(0, 0), 0xFFFF0000);
}

TEST_F(GLRenderDevice, PalettizedTexturesFollowALaterPaletteLoad)
{
    auto texture = MakeTexture(2, 1, CPixelFormat::kP8, 1);
    FillLevel<uint8_t>(*texture, 0, {1, 2});
    std::vector<uint32_t> entries(256, 0);
    // Palette entries keep red in the lowest byte, whereas pixels keep blue there. So 0xFF0000FF
    // is red here and comes back from the back buffer as 0xFFFF0000.
    entries[1] = 0xFF0000FF;  // bytes red, green, blue, flags
    entries[2] = 0xFF00FF00;
    device->SetPaletteEntries(5, entries.data());
    device->SetCurrentTexturePalette(5);
    device->SetTexture(0, texture.get());
    DrawTexturedRect(0, 0, 8, 8);
    EXPECT_EQ(BackPixel(1, 1), 0xFFFF0000);
    EXPECT_EQ(BackPixel(6, 1), 0xFF00FF00);

    entries[1] = 0xFFFF0000;
    // The texture is neither filled nor bound again; reloading the current palette alone must turn
    // index 1 to blue in the next draw.
    device->SetPaletteEntries(5, entries.data());
    DrawTexturedRect(0, 0, 8, 8);
    EXPECT_EQ(BackPixel(1, 1), 0xFF0000FF);
}

TEST_F(GLRenderDevice, BackBufferKeepsProcessorWritesAndTheRenderedPicture)
{
    device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawRect(0, 0, 4, 4, 0xFFFFFF00);
    CDeviceSurface* back = device->GetBackBuffer();
    D3DLOCKED_RECT locked;
    const RECT rect{20, 10, 22, 12};
    ASSERT_EQ(back->LockRect(&locked, &rect, 0), D3D_OK);
    // The bits start at the corner of the locked rectangle, so element 0 is pixel (20, 10) and not
    // the surface's first pixel. The lock is made after rendering, so unlocking must not lose the
    // yellow square drawn before.
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF123456;
    back->UnlockRect();
    EXPECT_EQ(device->Present(), D3D_OK);
    EXPECT_EQ(BackPixel(20, 10), 0xFF123456);
    EXPECT_EQ(BackPixel(2, 2), 0xFFFFFF00);
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> shown = device->ReadPresentedPicture(&width, &height);
    ASSERT_EQ(width, int32_t(kWidth));
    // The presented picture is a row-major array with the top row first, so pixel (x, y) is at y *
    // width + x.
    EXPECT_EQ(shown[10 * width + 20], 0xFF123456);
    EXPECT_EQ(shown[2 * width + 2], 0xFFFFFF00);
}

TEST_F(GLRenderDevice, PresentAppliesTheGammaRamp)
{
    device->Clear(D3DCLEAR_TARGET, 0xFF804020, 1.0f, 0);
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0..255 over 0..65535, and red is inverted. Red 0x80 gives
        // 65535 - 128 * 257 = 32639, or 0x7F7F, which shows as 0x7F; green becomes 0 and blue 0xFF
        // whatever was drawn.
        ramp.red[i] = static_cast<uint16_t>(65535 - i * 257);
        ramp.green[i] = 0;
        ramp.blue[i] = 65535;
    }
    device->SetGammaRamp(ramp);
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> shown = device->ReadPresentedPicture(&width, &height);
    EXPECT_EQ(shown[0], 0xFF7F00FF);
    // The ramp changes only what is shown, and the back buffer keeps the drawn colour.
    EXPECT_EQ(BackPixel(0, 0), 0xFF804020);
    // Back to a ramp that changes no value: the picture as drawn.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 257);
    device->SetGammaRamp(ramp);
    EXPECT_EQ(device->ReadPresentedPicture(&width, &height)[0], 0xFF804020);
}

TEST_F(GLRenderDevice, PresentScalesTheBackBufferToTheWindow)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.windowed = false;
    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 24;
    ASSERT_EQ(device->Reset(parameters), D3D_OK);
    device->Clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DVIEWPORT9 corner;
    // Paints the lower right quarter of the 32x24 back buffer red. The 64x48 window doubles each
    // side, which puts the edges between the colours at x = 32 and y = 24.
    corner.x = 16;
    corner.y = 12;
    corner.width = 16;
    corner.height = 12;
    device->SetViewport(corner);
    device->Clear(D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> shown = device->ReadPresentedPicture(&width, &height);
    ASSERT_EQ(width, int32_t(kWidth));
    ASSERT_EQ(height, int32_t(kHeight));
    EXPECT_EQ(shown[0], 0xFF0000FFu);
    EXPECT_EQ(shown[size_t(kHeight - 1) * kWidth + kWidth - 1], 0xFFFF0000u);
    // Filtered across the edge between the two colours, never across the window's edges.
    EXPECT_EQ(shown[size_t(kHeight / 2 - 4) * kWidth + kWidth / 2 - 4], 0xFF0000FFu);
    // The inner probes at (28, 20) and (36, 28) lie four window pixels, or two back buffer pixels,
    // from the edges. Linear filtering mixes only neighbouring source pixels, so both must be pure
    // colours.
    EXPECT_EQ(shown[size_t(kHeight / 2 + 4) * kWidth + kWidth / 2 + 4], 0xFFFF0000u);
    EXPECT_EQ(shown[size_t(kHeight - 1) * kWidth], 0xFF0000FFu);
}

TEST_F(GLRenderDevice, LocksOutsideASurfaceAreRefused)
{
    CDeviceSurface* back = device->GetBackBuffer();
    // Against a 64x48 surface these are, in order: a negative left edge, a right edge of 65, a
    // bottom edge of 49, zero width, and left beyond right.
    const RECT kRects[] = {{-1, 0, 4, 4}, {0, 0, 65, 4}, {0, 40, 4, 49}, {4, 4, 4, 8}, {8, 4, 4, 8}};
    for (const RECT& rect : kRects) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(back->LockRect(&locked, &rect, 0), D3DERR_INVALIDCALL) << rect.left << "," << rect.right;
    }
    D3DLOCKED_RECT locked;
    // The right and bottom edges are exclusive, so 64 and 48 are still valid and take in the last
    // pixel.
    const RECT inside{60, 44, 64, 48};
    ASSERT_EQ(back->LockRect(&locked, &inside, 0), D3D_OK);
    // A surface holds one lock at a time. The refused second lock doesn't end the first, so one
    // unlock is still due.
    EXPECT_EQ(back->LockRect(&locked, &inside, 0), D3DERR_INVALIDCALL);
    back->UnlockRect();
}

TEST_F(GLRenderDevice, RenderTargetTexturesAreDrawnIntoAndUnbound)
{
    auto target = MakeTexture(16, 16, CPixelFormat::kA8R8G8B8, 1, D3DUSAGE_RENDERTARGET);
    CDeviceSurface* surface = target->GetSurfaceLevel(0, 0);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    EXPECT_EQ(device->GetRenderTarget(0), surface);
    // Binding a target also sets the viewport to its full size, here 16x16.
    EXPECT_EQ(device->State().viewport.width, 16u);
    device->Clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(Pixel(surface, 3, 3), 0xFF0000FF);

    // Null for target 0 brings the back buffer back. It must come before the texture is sampled,
    // since a texture can't be reliably read while it is being drawn into.
    ASSERT_EQ(device->SetRenderTarget(0, nullptr), D3D_OK);
    EXPECT_EQ(device->GetRenderTarget(0), device->GetBackBuffer());
    device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, target.get());
    DrawTexturedRect(0, 0, 8, 8);
    // This also shows that the viewport returned to 64x48. Left at 16x16, the 8-unit square would
    // shrink to 2x2 pixels and miss (4, 4).
    EXPECT_EQ(BackPixel(4, 4), 0xFF0000FF);
    EXPECT_EQ(BackPixel(9, 9), 0xFF000000);
}

TEST_F(GLRenderDevice, StretchRectScalesTheBackBufferIntoATexture)
{
    device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawRect(0, 0, 32, 24, 0xFFFF0000);
    auto texture = MakeTexture(32, 24, CPixelFormat::kX8R8G8B8, 1, D3DUSAGE_RENDERTARGET);
    CDeviceSurface* surface = texture->GetSurfaceLevel(0, 0);
    // Null rectangles stand for the whole surfaces, so 64x48 is halved to 32x24. The red quarter
    // then ends at x = 16 and y = 12, and the probes sit on both sides of that corner.
    ASSERT_EQ(device->StretchRect(device->GetBackBuffer(), nullptr, surface, nullptr, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(Pixel(surface, 15, 11) | 0xFF000000, 0xFFFF0000u);
    EXPECT_EQ(Pixel(surface, 16, 11) | 0xFF000000, 0xFF000000u);
    EXPECT_EQ(Pixel(surface, 15, 12) | 0xFF000000, 0xFF000000u);
}

TEST_F(GLRenderDevice, DrawsPastTheVertexBufferAreRefused)
{
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);  // four 16-byte vertices bound
    // A strip of n triangles needs n + 2 vertices. Start 1 with one triangle ends at 1 + 3 = 4 and
    // fits the four bound; with two triangles it ends at 5 and doesn't. The last start, times the
    // stride, no longer fits in 32 bits.
    const struct {
        uint32_t start, primitives, stride;
        int32_t result;
    } kCases[] = {
        {0, 2, 16, D3D_OK}, {1, 1, 16, D3D_OK}, {1, 2, 16, D3DERR_INVALIDCALL}, {3, 1, 16, D3DERR_INVALIDCALL},
        {0, 1, 12, D3DERR_INVALIDCALL},  // the vertex format needs 16 bytes
        {0xFFFFFFF0u, 1, 16, D3DERR_INVALIDCALL},
    };
    for (const auto& c : kCases) {
        device->SetStreamSource(0, buffers.back().get(), 0, c.stride);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, c.start, c.primitives), c.result)
            << c.start << " " << c.primitives << " " << c.stride;
    }
}

TEST_F(GLRenderDevice, IndicesBeyondTheVertexBufferAreRefused)
{
    std::unique_ptr<CDeviceBuffer> indices;
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DPOOL_MANAGED, &indices), D3D_OK);
    void* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    // The second triangle uses index 4, while four vertices allow only 0 to 3.
    const uint16_t values[6] = {0, 1, 2, 1, 3, 4};
    std::memcpy(data, values, sizeof(values));
    indices->Unlock();
    device->SetIndices(indices.get());
    DrawRect(0, 0, 8, 8, 0xFFFFFFFF);  // leaves four vertices bound
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // A base vertex of 2 is added to each index, so index 2 of the first triangle reaches vertex
    // 4, one past the end.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    // Starting at index 4, a triangle needs indices 4 to 6, but the buffer holds only six, 0 to 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 1), D3DERR_INVALIDCALL);
}

TEST_F(GLRenderDevice, ResetResizesTheBackBufferAndKeepsTextures)
{
    auto texture = MakeTexture(2, 2, CPixelFormat::kA8R8G8B8, 1);
    FillLevel<uint32_t>(*texture, 0, std::vector<uint32_t>(4, 0xFF00FFFF));
    D3DPRESENT_PARAMETERS parameters;
    parameters.backBufferWidth = 32;
    parameters.backBufferHeight = 16;
    ASSERT_EQ(device->Reset(parameters), D3D_OK);
    EXPECT_EQ(device->GetBackBuffer()->Desc().width, 32u);
    EXPECT_EQ(device->State().viewport.height, 16u);
    // The projection from the setup is scaled for 64x48. It has to be rebuilt for the new size, or
    // the rectangle would fill only part of the back buffer and miss its last pixel.
    const auto projection = PixelProjection(32, 16);
    device->SetTransform(D3DTS_PROJECTION, projection.data());
    device->SetTexture(0, texture.get());
    DrawTexturedRect(0, 0, 32, 16);
    EXPECT_EQ(BackPixel(31, 15), 0xFF00FFFF);
}

TEST_F(GLRenderDevice, SixteenBitBackBuffersLockInTheirOwnFormat)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.windowed = false;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 8;
    parameters.backBufferFormat = CPixelFormat::kR5G6B5;
    ASSERT_EQ(device->Reset(parameters), D3D_OK);
    EXPECT_EQ(device->GetBackBuffer()->Desc().format, CPixelFormat::kR5G6B5);
    device->Clear(D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(device->GetBackBuffer()->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.pitch, 32);
    uint16_t pixel = 0;
    // A row is 16 pixels of 2 bytes, so the pitch is 32. Offset 7 * 32 + 30 is the last pixel of
    // the last row, and full red in the top five bits is 0xF800.
    std::memcpy(&pixel, static_cast<uint8_t*>(locked.bits) + 7 * 32 + 30, 2);
    EXPECT_EQ(pixel, 0xF800);
    device->GetBackBuffer()->UnlockRect();
}

TEST_F(GLRenderDevice, CubeAndVolumeTexturesAreSampledByDirectionAndDepth)
{
    struct SVolumeVertex {
        float x, y, z, u, v, w;
    };
    constexpr uint32_t kFvf = D3DFVF_XYZ | (1 << D3DFVF_TEXCOUNT_SHIFT) | (D3DFVF_TEXTUREFORMAT3 << 16);
    // All four corners carry the same coordinates, so the whole square samples a single direction
    // or point and any pixel in it will do.
    const auto drawWith = [&](float u, float v, float w) {
        Draw<SVolumeVertex>({{0, 0, 0, u, v, w}, {4, 0, 0, u, v, w}, {0, 4, 0, u, v, w}, {4, 4, 0, u, v, w}}, kFvf,
                            D3DPT_TRIANGLESTRIP, 2);
        return BackPixel(1, 1);
    };
    D3DTEXTURE_DESC cube;
    cube.kind = EDeviceTextureKind::kCube;
    cube.width = cube.height = 2;
    cube.format = CPixelFormat::kX8R8G8B8;
    std::unique_ptr<CDeviceTexture> cubeTexture;
    ASSERT_EQ(device->CreateTexture(cube, &cubeTexture), D3D_OK);
    // In the order of the face constants: +X, -X, +Y, -Y, +Z, -Z. Each face of 2x2 pixels gets
    // four copies of its colour.
    const uint32_t kFaceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<uint32_t> faces;
    for (uint32_t color : kFaceColors)
        faces.insert(faces.end(), 4, color);
    FillLevel<uint32_t>(*cubeTexture, 0, faces);
    device->SetTexture(0, cubeTexture.get());
    EXPECT_EQ(drawWith(1, 0, 0), kFaceColors[D3DCUBEMAP_FACE_POSITIVE_X]);
    EXPECT_EQ(drawWith(0, -1, 0), kFaceColors[D3DCUBEMAP_FACE_NEGATIVE_Y]);
    EXPECT_EQ(drawWith(0, 0, -1), kFaceColors[D3DCUBEMAP_FACE_NEGATIVE_Z]);

    D3DTEXTURE_DESC volume;
    volume.kind = EDeviceTextureKind::kVolume;
    volume.width = volume.height = 1;
    volume.depth = 2;
    volume.format = CPixelFormat::kA8R8G8B8;
    std::unique_ptr<CDeviceTexture> volumeTexture;
    ASSERT_EQ(device->CreateTexture(volume, &volumeTexture), D3D_OK);
    FillLevel<uint32_t>(*volumeTexture, 0, {0xFF112233, 0xFF445566});
    device->SetTexture(0, volumeTexture.get());
    // With two slices, their centres lie at w = 0.25 and 0.75, where each slice is read without
    // any share of the other.
    EXPECT_EQ(drawWith(0.5f, 0.5f, 0.25f), 0xFF112233u);
    EXPECT_EQ(drawWith(0.5f, 0.5f, 0.75f), 0xFF445566u);
}

TEST_F(GLRenderDevice, TextureSizesAndLevelCountsAreChecked)
{
    // Zero levels asks for the full chain: 64x16 halves down to 1x1 in 7 levels. Too large a count
    // is cut to what the size allows, so 8x8 with 20 gives 4. The last row has sides that fit in
    // 16 bits but would need about 17 GB at four bytes a pixel.
    const struct {
        uint32_t width, height, levels;
        int32_t result;
        uint32_t levelCount;
    } kCases[] = {
        {64, 16, 0, D3D_OK, 7}, {64, 16, 3, D3D_OK, 3}, {8, 8, 20, D3D_OK, 4}, {1, 1, 1, D3D_OK, 1},
        {0, 8, 1, D3DERR_INVALIDCALL, 0}, {1u << 20, 8, 1, D3DERR_INVALIDCALL, 0},
        {65535, 65535, 1, D3DERR_INVALIDCALL, 0},
    };
    for (const auto& c : kCases) {
        D3DTEXTURE_DESC desc;
        desc.width = c.width;
        desc.height = c.height;
        desc.levels = c.levels;
        desc.format = CPixelFormat::kA8R8G8B8;
        std::unique_ptr<CDeviceTexture> texture;
        EXPECT_EQ(device->CreateTexture(desc, &texture), c.result) << c.width << "x" << c.height;
        // Refused sizes leave no texture to ask, so their level count of 0 is a filler.
        if (texture)
            EXPECT_EQ(texture->LevelCount(), c.levelCount) << c.width << "x" << c.height;
    }
}

TEST_F(GLRenderDevice, AdaptersListTheDesktop)
{
    const std::vector<SDisplayAdapterInfo> adapters = EnumerateDisplayAdapters();
    ASSERT_FALSE(adapters.empty());
    EXPECT_GT(adapters[0].desktop.width, 0u);
    EXPECT_EQ(adapters[0].desktop.format, CPixelFormat::kX8R8G8B8);
    // An adapter that lists no modes passes, since only the modes present are checked.
    for (const SDisplayModeInfo& mode : adapters[0].modes)
        EXPECT_NE(mode.format, CPixelFormat::kUnknown);
}

}  // namespace
