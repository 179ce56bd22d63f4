/*
 * Draws small quads through the OpenGL render device under Direct3D 9 state and compares single
 * pixels with values worked out by FixedPipelineReference or written out by hand. The fixture
 * gives each test a new device, a projection in pixel coordinates and a black target.
 * DrawColorQuad and DrawQuad build vertex words and end in DrawWords, and Pixel reads the result
 * back. Several expectations are computed from the state recorded in the device, so that state
 * must still be the one of the draw. Tests with a table of cases keep one device throughout, so
 * state set for one case carries over to the next.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/GLDevice.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/FixedPipelineReference.h"
#include "tests/support/GLTestWindow.h"

using namespace Platform;
namespace Ref = FixedPipelineReference;

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
constexpr uint32_t kTex1 = 1 << D3DFVF_TEXCOUNT_SHIFT;
// Channel difference allowed between the device and the reference (the
// reference truncates where OpenGL rounds).
constexpr int kTolerance = 3;

using Matrix = std::array<float, 16>;

// Render states and vertex words travel as 32-bit integers; this passes a float's bits through
// unchanged.
uint32_t F(float value) { return std::bit_cast<uint32_t>(value); }

// Matrices are stored by rows and applied to row vectors, which puts the translation in the last
// four values.
Matrix Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Pixel coordinates (x right, y down, z the depth) to clip space.
Matrix PixelProjection() { return {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}; }

// Camera space to the screen: one unit per pixel, the camera's axis through
// the centre of the screen (y up), depth 0..1 over 0..2 * depth.
Matrix CentredOrtho(float depth)
{
    // With depth 10, for example, a point 10 units in front of the camera gets depth 10 * 0.5 / 10
    // = 0.5, and camera x = 8 lands 8 pixels right of the centre.
    return {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, 0.5f / depth, 0, 0, 0, 0, 1};
}

// A perspective with a 90 degree field across the width, near 1, far 100.
Matrix Perspective()
{
    // Clip w is the eye distance z and depth is q - q / z: 0 at distance 1 and 1 at distance 100.
    const float q = 100.0f / 99.0f;
    return {1, 0, 0, 0, 0, float(kWidth) / kHeight, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Owns the window, the device and the resources drawn with. Buffers and textures made by the
// helpers stay in the fixture until TearDown, because the device is handed plain pointers and they
// remain bound after a draw.
class GLFixedFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = CreateFlatTestDevice(window.Handle(), kWidth, kHeight);
        ASSERT_NE(device, nullptr);
        SetTransform(D3DTS_PROJECTION, PixelProjection());
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    }

    void TearDown() override
    {
        // The target may be a surface of one of the textures, so it is unbound before they go.
        // Buffers and textures are destroyed while the device that made them still exists.
        device->SetRenderTarget(0, nullptr);
        buffers.clear();
        textures.clear();
        device.reset();
    }

    void SetTransform(D3DTRANSFORMSTATETYPE slot, const Matrix& matrix) { device->SetTransform(slot, matrix.data()); }
    const CDeviceState& State() const { return device->State(); }

    // Each call makes a new buffer for its vertices. vertexWords has to match fvf, since it sets
    // the stride. A failed assertion leaves only this helper, not the calling test.
    void DrawWords(const std::vector<uint32_t>& words, uint32_t fvf, uint32_t vertexWords, D3DPRIMITIVETYPE type,
                   uint32_t primitives)
    {
        std::unique_ptr<CDeviceBuffer> buffer;
        const uint32_t length = static_cast<uint32_t>(words.size() * 4);
        ASSERT_EQ(device->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, words.data(), length);
        buffer->Unlock();
        device->SetFVF(fvf);
        device->SetStreamSource(0, buffer.get(), 0, vertexWords * 4);
        EXPECT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
        // Moving the unique_ptr leaves the buffer at its address, so the stream source set above
        // stays valid; letting it go here would destroy a buffer that is still bound.
        buffers.push_back(std::move(buffer));
    }

    // A quad as a strip (top left, top right, bottom left, bottom right:
    // clockwise on the screen with y down); `tail` appends each corner's
    // words after its position.
    void DrawQuad(float left, float top, float right, float bottom, float z, uint32_t fvf,
                  const std::function<void(std::vector<uint32_t>&, int)>& tail = nullptr)
    {
        // Passing left greater than right mirrors the quad and makes it counter-clockwise, which
        // the culling and stencil tests use.
        const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        std::vector<uint32_t> words;
        uint32_t perVertex = 0;
        for (int i = 0; i < 4; ++i) {
            // The vertex size is measured from what was appended, so tail must add the same number
            // of words for each corner. As tail runs right after the position, it may also
            // overwrite the last word, z.
            const size_t before = words.size();
            words.insert(words.end(), {F(corners[i][0]), F(corners[i][1]), F(z)});
            if (tail)
                tail(words, i);
            perVertex = static_cast<uint32_t>(words.size() - before);
        }
        DrawWords(words, fvf, perVertex, D3DPT_TRIANGLESTRIP, 2);
    }

    void DrawColorQuad(float left, float top, float right, float bottom, uint32_t color, float z = 0)
    {
        DrawQuad(left, top, right, bottom, z, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                 [color](std::vector<uint32_t>& w, int) { w.push_back(color); });
    }

    // Gives back a borrowed pointer; the fixture owns the texture. With no pixels the contents
    // stay unset, as for a render target. The pixels are copied in one piece, which expects rows
    // without padding.
    CDeviceTexture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
                                uint32_t usage = 0)
    {
        D3DTEXTURE_DESC desc;
        desc.width = width;
        desc.height = height;
        desc.format = CPixelFormat::kA8R8G8B8;
        desc.levels = 1;
        desc.usage = usage;
        std::unique_ptr<CDeviceTexture> texture;
        EXPECT_EQ(device->CreateTexture(desc, &texture), D3D_OK);
        if (!pixels.empty()) {
            D3DLOCKED_RECT locked;
            EXPECT_EQ(texture->LockRect(0, &locked, 0), D3D_OK);
            std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
            texture->UnlockRect(0);
        }
        textures.push_back(std::move(texture));
        return textures.back().get();
    }

    // Draws into a texture of the back buffer's size with alpha, so tests
    // see the alpha the pipeline wrote.
    void UseAlphaTarget()
    {
        // The texture has the size of the back buffer, so pixel coordinates mean the same in both.
        // From here on Pixel reads this surface.
        target = MakeTexture(kWidth, kHeight, {}, D3DUSAGE_RENDERTARGET)->GetSurfaceLevel(0, 0);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        device->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
    }

    // Locks just the one pixel asked for, so the value is at the start of the locked data. Alpha
    // is forced to opaque for the back buffer only; a test that checks alpha needs UseAlphaTarget.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        CDeviceSurface* surface = target != nullptr ? target : device->GetBackBuffer();
        D3DLOCKED_RECT locked;
        const RECT one{x, y, x + 1, y + 1};
        EXPECT_EQ(surface->LockRect(&locked, &one, D3DLOCK_READONLY), D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, locked.bits, 4);
        surface->UnlockRect();
        return target != nullptr ? value : value | 0xFF000000;
    }

    void ExpectNear(int32_t x, int32_t y, uint32_t expected, const std::string& what)
    {
        const uint32_t actual = Pixel(x, y);
        EXPECT_LE(Ref::ColorDistance(actual, expected), kTolerance)
            << what << " at " << x << "," << y << ": " << Hex(actual) << " expected " << Hex(expected);
    }

    void SetStage(uint32_t stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2, uint32_t alphaOp,
                  uint32_t alphaArg1, uint32_t alphaArg2)
    {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    }

    CGLTestWindow window{kWidth, kHeight};
    std::unique_ptr<CGLRenderDevice> device;
    std::vector<std::unique_ptr<CDeviceBuffer>> buffers;
    std::vector<std::unique_ptr<CDeviceTexture>> textures;
    // Not owned: a surface of a texture in textures, or null for the back buffer.
    CDeviceSurface* target = nullptr;
};

// ---------------------------------------------------------------- stages

TEST_F(GLFixedFunction, StageCombinesMatchTheReference)
{
    // The three colours differ in each channel, so a swapped argument changes the result. Plain
    // modulate, for example, gives red 192 * 96 / 255 = 72, green 64 * 128 / 255 = 32 and blue 32
    // * 64 / 255 = 8, with the texel's alpha 0x80.
    constexpr uint32_t kTexel = 0x80C04020;
    constexpr uint32_t kDiffuse = 0xC0608040;
    constexpr uint32_t kFactor = 0x4020A0FF;
    const uint32_t kTex = D3DTA_TEXTURE, kDif = D3DTA_DIFFUSE, kCur = D3DTA_CURRENT, kTf = D3DTA_TFACTOR;
    struct Case {
        const char* name;
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        bool vertexColor;
    };
    const Case kCases[] = {
        {"modulate", D3DTOP_MODULATE, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"modulate without vertex colour", D3DTOP_MODULATE, kTex, kDif, D3DTOP_MODULATE, kTex, kDif, false},
        {"modulate 2x", D3DTOP_MODULATE2X, kTex, kDif, D3DTOP_MODULATE, kTex, kDif, true},
        {"modulate 4x", D3DTOP_MODULATE4X, kTex, kDif, D3DTOP_SELECTARG2, kTex, kDif, true},
        {"add", D3DTOP_ADD, kTex, kDif, D3DTOP_ADD, kTex, kDif, true},
        {"add signed", D3DTOP_ADDSIGNED, kTex, kDif, D3DTOP_ADDSIGNED, kTex, kDif, true},
        {"add signed 2x", D3DTOP_ADDSIGNED2X, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"subtract", D3DTOP_SUBTRACT, kTex, kDif, D3DTOP_SUBTRACT, kDif, kTex, true},
        {"add smooth", D3DTOP_ADDSMOOTH, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"blend texture alpha", D3DTOP_BLENDTEXTUREALPHA, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"blend diffuse alpha", D3DTOP_BLENDDIFFUSEALPHA, kTex, kTf, D3DTOP_SELECTARG1, kDif, kDif, true},
        {"blend factor alpha", D3DTOP_BLENDFACTORALPHA, kTex, kDif, D3DTOP_SELECTARG1, kTf, kDif, true},
        {"constant colour on stage 0", D3DTOP_MODULATE, kTex, kTf, D3DTOP_MODULATE, kTex, kTf, true},
        {"constant colour, no vertex colour", D3DTOP_SELECTARG2, kTex, kTf, D3DTOP_SELECTARG2, kTex, kTf, false},
        {"complement", D3DTOP_MODULATE, kTex | D3DTA_COMPLEMENT, kDif, D3DTOP_SELECTARG1, kTex | D3DTA_COMPLEMENT,
         kDif, true},
        {"alpha replicate", D3DTOP_SELECTARG1, kTex | D3DTA_ALPHAREPLICATE, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"modulate alpha add colour", D3DTOP_MODULATEALPHA_ADDCOLOR, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"dot product", D3DTOP_DOTPRODUCT3, kTex, kDif, D3DTOP_SELECTARG1, kTex, kDif, true},
        {"current is the diffuse colour on stage 0", D3DTOP_SELECTARG1, kCur, kTex, D3DTOP_SELECTARG1, kCur, kTex,
         true},
    };
    UseAlphaTarget();
    CDeviceTexture* texture = MakeTexture(1, 1, {kTexel});
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    for (const Case& c : kCases) {
        SetStage(0, c.colorOp, c.colorArg1, c.colorArg2, c.alphaOp, c.alphaArg1, c.alphaArg2);
        // Without a colour in the vertex Direct3D takes opaque white as the diffuse colour.
        const uint32_t diffuse = c.vertexColor ? kDiffuse : 0xFFFFFFFF;
        if (c.vertexColor)
            DrawQuad(0, 0, kWidth, kHeight, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE | kTex1, [](std::vector<uint32_t>& w, int) {
                w.insert(w.end(), {kDiffuse, F(0.5f), F(0.5f)});
            });
        else
            DrawQuad(0, 0, kWidth, kHeight, 0, D3DFVF_XYZ | kTex1,
                     [](std::vector<uint32_t>& w, int) { w.insert(w.end(), {F(0.5f), F(0.5f)}); });
        const CColor texels[8] = {CColor::FromARGB(kTexel)};
        const CColor expected =
            Ref::Combine(State(), CColor::FromARGB(diffuse), CColor{0, 0, 0, 0}, texels);
        ExpectNear(32, 24, expected.ToARGB(), c.name);
    }
}

TEST_F(GLFixedFunction, SecondStageReadsTheFirstStagesResult)
{
    UseAlphaTarget();
    CDeviceTexture* red = MakeTexture(1, 1, {0xFFC00000});
    CDeviceTexture* blue = MakeTexture(1, 1, {0x800000C0});
    device->SetTexture(0, red);
    device->SetTexture(1, blue);
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    // Stage 1 adds its blue to the red that stage 0 left in current: 0xC00000 + 0x0000C0. Alpha is
    // 0x80 times a full 0xFF, so the result is 0x80C000C0.
    SetStage(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    // Two coordinate sets, because stage 1 reads set 1 by default.
    DrawQuad(0, 0, kWidth, kHeight, 0, D3DFVF_XYZ | (2 << D3DFVF_TEXCOUNT_SHIFT), [](std::vector<uint32_t>& w, int) {
        w.insert(w.end(), {F(0.5f), F(0.5f), F(0.5f), F(0.5f)});
    });
    const CColor texels[8] = {CColor::FromARGB(0xFFC00000), CColor::FromARGB(0x800000C0)};
    const CColor expected = Ref::Combine(State(), CColor{1, 1, 1, 1}, CColor{0, 0, 0, 0}, texels);
    ExpectNear(10, 10, expected.ToARGB(), "two stages");
}

TEST_F(GLFixedFunction, StageStateThatWasNotSentAgainStaysForLaterDraws)
{
    UseAlphaTarget();
    device->SetTexture(0, MakeTexture(1, 1, {0xFF808080}));
    // Half grey times the factor: green 0x80 * 0xFF / 0xFF = 0x80 gives 0x008000, and the red
    // factor set later gives 0x800000.
    SetStage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    const auto textured = [](std::vector<uint32_t>& w, int) { w.insert(w.end(), {F(0.5f), F(0.5f)}); };
    DrawQuad(0, 0, 16, 16, 0, D3DFVF_XYZ | kTex1, textured);
    // A different draw with only its own vertices: the stage keeps combining.
    DrawQuad(16, 0, 32, 16, 0, D3DFVF_XYZ | kTex1, textured);
    // Only the factor changes here, so the third quad has to combine with the stage setup of the
    // first.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
    DrawQuad(32, 0, 48, 16, 0, D3DFVF_XYZ | kTex1, textured);
    ExpectNear(8, 8, 0xFF008000, "first draw");
    ExpectNear(24, 8, 0xFF008000, "second draw");
    ExpectNear(40, 8, 0xFF800000, "after a new texture factor");
}

// ---------------------------------------------------------------- lights

struct LightCase {
    const char* name;
    D3DLIGHT9 light;
    bool specularStage;  // stage 0 shows the lit specular colour
    bool vertexColor;
    bool stretched = false;  // world matrix scales x by 2; normals lean
};

// A directional light ignores the position and range. attenuation0 is 1 so that the attenuation
// has a divisor other than zero in point and spot cases that set no terms of their own.
D3DLIGHT9 MakeLight(D3DLIGHTTYPE type, float x, float y, float z, float range)
{
    D3DLIGHT9 light;
    light.type = type;
    light.diffuse = {1.0f, 0.6f, 0.3f, 1};
    light.specular = {0.9f, 0.9f, 0.5f, 1};
    light.ambient = {0.1f, 0.2f, 0.3f, 1};
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.direction[2] = 1;
    light.range = range;
    light.attenuation0 = 1;
    return light;
}

// One light is changed between the calls; push_back stores a copy, so a case keeps the values the
// light had at that point.
std::vector<LightCase> LightCases()
{
    std::vector<LightCase> cases;
    D3DLIGHT9 directional = MakeLight(D3DLIGHT_DIRECTIONAL, 0, 0, 0, 0);
    // Together with z = 0.8 a unit vector: against the normal (0, 0, -1) the diffuse factor is
    // 0.8.
    directional.direction[0] = 0.6f;
    directional.direction[2] = 0.8f;
    cases.push_back({"directional, tilted", directional, false, false});
    cases.push_back({"directional, vertex colour as material", directional, false, true});
    cases.push_back({"directional, stretched object", directional, false, false, true});
    // The lit corner (8, 8, 0) is sqrt(64 + 64 + 25) = 12.4 units away, so the attenuation is 1 /
    // (0.5 + 0.05 * 12.4 + 0.004 * 153) = 0.58.
    D3DLIGHT9 point = MakeLight(D3DLIGHT_POINT, 0, 0, -5, 100);
    point.attenuation0 = 0.5f;
    point.attenuation1 = 0.05f;
    point.attenuation2 = 0.004f;
    cases.push_back({"point, attenuated", point, false, false});
    // Shorter than the 12.4 units to the corner, so the light gives nothing.
    point.range = 10;
    cases.push_back({"point, beyond its range", point, false, false});
    // Seen from the spot at z = -20 the corner (8, 8, 0) is 29.5 degrees off the axis. theta and
    // phi are full angles, so with 40 and 80 the cones end at 20 and 40 degrees and the corner
    // falls between them; 80 and 100 put it inside the inner cone, 20 and 40 outside the outer
    // one.
    D3DLIGHT9 spot = MakeLight(D3DLIGHT_SPOT, 0, 0, -20, 100);
    spot.theta = 40 * std::numbers::pi_v<float> / 180;
    spot.phi = 80 * std::numbers::pi_v<float> / 180;
    spot.falloff = 1;
    cases.push_back({"spot, penumbra", spot, false, false});
    // By its cosine the corner is at (0.870 - 0.766) / (0.940 - 0.766) = 0.60 of the penumbra;
    // raised to 2.5 this drops to 0.28.
    spot.falloff = 2.5f;
    cases.push_back({"spot, penumbra with falloff", spot, false, false});
    spot.theta = 80 * std::numbers::pi_v<float> / 180;
    spot.phi = 100 * std::numbers::pi_v<float> / 180;
    cases.push_back({"spot, inside the cone", spot, false, false});
    spot.theta = 20 * std::numbers::pi_v<float> / 180;
    spot.phi = 40 * std::numbers::pi_v<float> / 180;
    cases.push_back({"spot, outside the cone", spot, false, false});
    cases.push_back({"point, specular", MakeLight(D3DLIGHT_POINT, 0, 0, -20, 100), true, false});
    return cases;
}

TEST_F(GLFixedFunction, LightsMatchTheReference)
{
    // A quad facing the camera, centred on its axis, the light on the same
    // axis: every corner is lit alike, so each pixel is the vertex result.
    constexpr float kHalf = 8;
    constexpr float kDistance = 10;
    SetTransform(D3DTS_VIEW, Translation(0, 0, kDistance));
    SetTransform(D3DTS_PROJECTION, CentredOrtho(kDistance));
    device->SetRenderState(D3DRS_LIGHTING, 1);
    // The stretched case needs this: its normals no longer have unit length after the world
    // transform.
    device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    D3DMATERIAL9 material;
    material.diffuse = {0.8f, 0.7f, 0.9f, 1};
    material.ambient = {0.5f, 0.5f, 0.5f, 1};
    material.specular = {1, 0.8f, 0.6f, 1};
    material.emissive = {0.05f, 0.0f, 0.1f, 1};
    material.power = 8;
    device->SetMaterial(material);
    // A slot other than 0, enabled once; each case then only replaces the light in it.
    device->LightEnable(2, true);
    constexpr uint32_t kVertexColor = 0xFF40C080;
    for (const LightCase& c : LightCases()) {
        device->SetLight(2, c.light);
        const uint32_t selector = c.specularStage ? D3DTA_SPECULAR : D3DTA_DIFFUSE;
        SetStage(0, D3DTOP_SELECTARG1, selector, D3DTA_CURRENT, D3DTOP_SELECTARG1, selector, D3DTA_CURRENT);
        const uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL | (c.vertexColor ? D3DFVF_DIFFUSE : 0);
        // The normal leans along the stretched axis. The inverse transpose of the world matrix
        // turns it into (0.3, 0, -0.8), the matrix itself into (1.2, 0, -0.8), and the two are lit
        // differently.
        const Ref::Vector3 normal = c.stretched ? Ref::Vector3{0.6f, 0, -0.8f} : Ref::Vector3{0, 0, -1};
        SetTransform(D3DTS_WORLD, {c.stretched ? 2.0f : 1.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // Halved because the world matrix doubles x: the quad covers the same pixels in all cases.
        const float half = c.stretched ? kHalf / 2 : kHalf;
        DrawQuad(-half, kHalf, half, -kHalf, 0, fvf, [&](std::vector<uint32_t>& w, int) {
            w.insert(w.end(), {F(normal[0]), F(normal[1]), F(normal[2])});
            if (c.vertexColor)
                w.push_back(kVertexColor);
        });
        const CColor vertexColor = CColor::FromARGB(kVertexColor);
        const Ref::SLitVertex lit =
            Ref::Light(State(), {half, kHalf, 0}, normal, c.vertexColor ? &vertexColor : nullptr);
        ExpectNear(32, 24, (c.specularStage ? lit.specular : lit.diffuse).ToARGB() | 0xFF000000, c.name);
    }
}

TEST_F(GLFixedFunction, OnlyEnabledLightsShine)
{
    SetTransform(D3DTS_VIEW, Translation(0, 0, 10));
    SetTransform(D3DTS_PROJECTION, CentredOrtho(10));
    device->SetRenderState(D3DRS_LIGHTING, 1);
    D3DMATERIAL9 material;
    material.diffuse = {1, 1, 1, 1};
    device->SetMaterial(material);
    // The ambient part is cleared below, so a light that is off leaves no trace. blue is copied
    // after that and so has none either.
    D3DLIGHT9 red = MakeLight(D3DLIGHT_DIRECTIONAL, 0, 0, 0, 0);
    red.diffuse = {1, 0, 0, 1};
    red.ambient = {0, 0, 0, 0};
    D3DLIGHT9 blue = red;
    blue.diffuse = {0, 0, 1, 1};
    device->SetLight(0, red);
    device->SetLight(7, blue);
    device->LightEnable(0, true);
    device->LightEnable(7, true);
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    const auto normal = [](std::vector<uint32_t>& w, int) { w.insert(w.end(), {F(0), F(0), F(-1)}); };
    // Camera x from -32 to 0 is the left half of the screen, probed at pixel 10. Red and blue add
    // up to magenta there; the right half is drawn with light 7 alone.
    DrawQuad(-32, 24, 0, -24, 0, D3DFVF_XYZ | D3DFVF_NORMAL, normal);
    device->LightEnable(0, false);
    DrawQuad(0, 24, 32, -24, 0, D3DFVF_XYZ | D3DFVF_NORMAL, normal);
    ExpectNear(10, 10, 0xFFFF00FF, "both lights");
    ExpectNear(50, 10, 0xFF0000FF, "light 0 off");
}

TEST_F(GLFixedFunction, StateChangedWhileAnotherProgramDrawsReachesEachProgram)
{
    SetTransform(D3DTS_VIEW, Translation(0, 0, 10));
    SetTransform(D3DTS_PROJECTION, CentredOrtho(10));
    D3DMATERIAL9 material;
    material.diffuse = {1, 1, 1, 1};
    device->SetMaterial(material);
    D3DLIGHT9 light = MakeLight(D3DLIGHT_DIRECTIONAL, 0, 0, 0, 0);
    light.ambient = {0, 0, 0, 0};
    light.diffuse = {1, 0, 0, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // The quads lie at depth 0.5. With the fog ending at 100 only 0.5 / 100 of its blue shows,
    // within the tolerance; with the end at 0.5 the fog covers the quad.
    device->SetRenderState(D3DRS_FOGEND, F(100));
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    const auto normal = [](std::vector<uint32_t>& w, int) { w.insert(w.end(), {F(0), F(0), F(-1)}); };
    // The two lambdas differ in lighting and fog, so they draw with different programs. Each sets
    // both switches, whatever the other left.
    const auto lit = [&](float left) {
        device->SetRenderState(D3DRS_LIGHTING, 1);
        device->SetRenderState(D3DRS_FOGENABLE, 0);
        DrawQuad(left, 24, left + 16, -24, 0, D3DFVF_XYZ | D3DFVF_NORMAL, normal);
    };
    const auto fogged = [&](float left) {
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_FOGENABLE, 1);
        DrawQuad(left, 24, left + 16, -24, 0, D3DFVF_XYZ | D3DFVF_NORMAL, normal);
    };
    lit(-32);
    fogged(-16);
    // Both changes land after each program last drew.
    light.diffuse = {0, 1, 0, 1};
    // The fogged program drew last, so the lit one was not current when its light changed; it has
    // to be given the new light at its next draw.
    device->SetLight(0, light);
    device->SetRenderState(D3DRS_FOGEND, F(0.5f));  // the quad's depth: all fog
    lit(0);
    fogged(16);
    ExpectNear(8, 24, 0xFFFF0000, "first lit draw");
    ExpectNear(24, 24, 0xFFFFFFFF, "first fogged draw");
    ExpectNear(40, 24, 0xFF00FF00, "lit after the light changed");
    ExpectNear(56, 24, 0xFF0000FF, "fogged after the fog changed");
}

// The device's own uniforms too: a program that did not draw while the
// texture factor, the alpha reference or the world changed receives them at
// its next draw.
TEST_F(GLFixedFunction, FactorReferenceAndWorldChangedWhileAnotherProgramDrawsReachEachProgram)
{
    // Places the quad through the world matrix, so a program with an old world leaves the probed
    // pixel black. The alpha test is on here and off in fromDiffuse, which makes the two use
    // different programs.
    const auto fromFactor = [&](float x) {
        SetStage(0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        SetTransform(D3DTS_WORLD, Translation(x, 0, 0));
        DrawColorQuad(0, 0, 8, 8, 0xFFFFFFFF);
    };
    const auto fromDiffuse = [&](float x) {
        SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        SetTransform(D3DTS_WORLD, Translation(x, 0, 0));
        DrawColorQuad(0, 0, 8, 8, 0xFF0000FF);
    };
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0000);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    fromFactor(0);
    fromDiffuse(8);
    // Changed after the factor's program last drew; the other draws between.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x9000FF00);
    // Both new values have to arrive: the old alpha 0x80 against the reference 0x90 would draw
    // nothing, and the old factor would draw red.
    device->SetRenderState(D3DRS_ALPHAREF, 0x90);
    fromDiffuse(16);
    fromFactor(24);
    device->SetRenderState(D3DRS_ALPHAREF, 0x91);  // now above the factor's alpha: nothing drawn
    fromDiffuse(32);
    fromFactor(40);
    ExpectNear(4, 4, 0xFFFF0000, "first factor draw");
    ExpectNear(12, 4, 0xFF0000FF, "first diffuse draw");
    ExpectNear(20, 4, 0xFF0000FF, "diffuse draw after the change");
    ExpectNear(28, 4, 0xFF00FF00, "factor draw after the change");
    ExpectNear(36, 4, 0xFF0000FF, "last diffuse draw");
    ExpectNear(44, 4, 0xFF000000, "factor draw below the reference");
}

// ---------------------------------------------------------------- output merger

TEST_F(GLFixedFunction, BlendFactorsAndOperationsMatchTheReference)
{
    struct Case {
        uint32_t source, target, op;
    };
    // Alpha blending, for example, gives red 64 * 160 / 255 + 128 * 95 / 255 = 88. In the
    // one-plus-one sum green reaches 192 + 160 = 352 and is clamped; subtract takes the target
    // from the source and reverse subtract the other way round. Min and max ignore the factors.
    const Case kCases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD},
        {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
        {D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX},
        {D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD},
    };
    constexpr uint32_t kTarget = 0x6080A040;
    constexpr uint32_t kSource = 0xA040C0F0;
    UseAlphaTarget();
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    for (const Case& c : kCases) {
        // With blending off the first quad leaves exactly kTarget, alpha included, as the
        // destination for the second.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        DrawColorQuad(0, 0, 16, 16, kTarget);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, c.source);
        device->SetRenderState(D3DRS_DESTBLEND, c.target);
        device->SetRenderState(D3DRS_BLENDOP, c.op);
        DrawColorQuad(0, 0, 16, 16, kSource);
        const CColor expected =
            Ref::Blend(CColor::FromARGB(kSource), CColor::FromARGB(kTarget), c.source, c.target, c.op);
        ExpectNear(8, 8, expected.ToARGB(),
                   "blend " + std::to_string(c.source) + " " + std::to_string(c.target) + " op " + std::to_string(c.op));
    }
}

TEST_F(GLFixedFunction, AlphaTestComparesTheEightBitAlpha)
{
    struct Case {
        uint32_t func, reference;
    };
    // The drawn alpha is 0x80. References equal to it and one step beside it tell an exact
    // comparison from one that is off by one.
    const Case kCases[] = {
        {D3DCMP_LESS, 0x81},    {D3DCMP_LESS, 0x80},     {D3DCMP_EQUAL, 0x80},   {D3DCMP_EQUAL, 0x7F},
        {D3DCMP_GREATER, 0x80}, {D3DCMP_GREATER, 0x7F},  {D3DCMP_NOTEQUAL, 0x80}, {D3DCMP_GREATEREQUAL, 0x80},
        {D3DCMP_LESSEQUAL, 0x7F}, {D3DCMP_NEVER, 0},     {D3DCMP_ALWAYS, 0xFF},
    };
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    for (const Case& c : kCases) {
        device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.reference);
        DrawColorQuad(0, 0, 8, 8, 0x80FFFFFF);
        // The pixel passes when its alpha stands in the relation to the reference.
        const bool passes = Ref::Compare(c.func, 0x80, c.reference);
        EXPECT_EQ(Pixel(4, 4), passes ? 0xFFFFFFFFu : 0xFF000000u) << c.func << " " << c.reference;
    }
}

TEST_F(GLFixedFunction, DepthFunctionsAgainstTheReference)
{
    struct Case {
        uint32_t func;
        float z;
    };
    const Case kCases[] = {
        {D3DCMP_LESS, 0.25f},    {D3DCMP_LESS, 0.75f},  {D3DCMP_GREATER, 0.25f}, {D3DCMP_GREATER, 0.75f},
        {D3DCMP_LESSEQUAL, 0.25f}, {D3DCMP_EQUAL, 0.25f}, {D3DCMP_NOTEQUAL, 0.25f}, {D3DCMP_NEVER, 0.25f},
        {D3DCMP_ALWAYS, 0.75f},
    };
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    for (const Case& c : kCases) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.5f, 0);
        device->SetRenderState(D3DRS_ZFUNC, c.func);
        DrawColorQuad(0, 0, 8, 8, 0xFF00FF00, c.z);
        // Depths compared as 24-bit values.
        const auto depth = [](float z) { return static_cast<uint32_t>(z * 16777215.0f + 0.5f); };
        const bool passes = Ref::Compare(c.func, depth(c.z), depth(0.5f));
        EXPECT_EQ(Pixel(4, 4), passes ? 0xFF00FF00u : 0xFF000000u) << c.func << " at " << c.z;
    }
}

// The same sloping triangles drawn again by another program (another vertex
// format) with less-or-equal depth: every pixel the first draw wrote passes.
TEST_F(GLFixedFunction, ADrawByAnotherProgramMeetsTheSameDepths)
{
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    const float depths[4] = {0.13f, 0.71f, 0.37f, 0.93f};
    DrawQuad(0, 0, kWidth, kHeight, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, [&](std::vector<uint32_t>& w, int corner) {
        // Replaces the z that DrawQuad has just appended, so it has to come before the colour is
        // added.
        w[w.size() - 1] = F(depths[corner]);
        w.push_back(0xFFFF0000);
    });
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // The specular colour changes the vertex format and with it the program. Its black value adds
    // nothing to the green.
    DrawQuad(0, 0, kWidth, kHeight, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
             [&](std::vector<uint32_t>& w, int corner) {
                 w[w.size() - 1] = F(depths[corner]);
                 w.push_back(0xFF00FF00);
                 w.push_back(0xFF000000);
             });
    // Counts the pixels that are not the second draw's green; a pixel that lost the depth test is
    // still red.
    int32_t red = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            red += Pixel(int32_t(x), int32_t(y)) != 0xFF00FF00u;
    EXPECT_EQ(red, 0);
}

TEST_F(GLFixedFunction, DepthWritesHideLaterFartherDraws)
{
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawColorQuad(0, 0, 8, 8, 0xFFFF0000, 0.3f);
    // Overlaps the red quad from x = 4 to 8 and lies behind it, so red stays there; x = 10 shows
    // that the green draw itself went through.
    DrawColorQuad(4, 0, 12, 8, 0xFF00FF00, 0.4f);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // The same pair lower down, now without depth writes: red leaves no depth behind and the
    // farther green covers it.
    DrawColorQuad(0, 8, 8, 16, 0xFFFF0000, 0.3f);
    DrawColorQuad(4, 8, 12, 16, 0xFF00FF00, 0.4f);
    EXPECT_EQ(Pixel(6, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(6, 12), 0xFF00FF00u);
}

TEST_F(GLFixedFunction, StencilOperationsMatchTheReference)
{
    struct Case {
        uint32_t func, reference, pass, fail;
        uint8_t start;
    };
    // 255 and 0 are the ends of the 8-bit range: the saturating operations stay there, the plain
    // ones wrap to 0 and 255. In the last three rows the test decides: 5 == 4 fails and increments
    // to 5, 5 < 7 passes and zeroes, 5 > 7 fails and increments to 8.
    const Case kCases[] = {
        {D3DCMP_ALWAYS, 3, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0},
        {D3DCMP_ALWAYS, 0, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_KEEP, 255},
        {D3DCMP_ALWAYS, 0, D3DSTENCILOP_INCR, D3DSTENCILOP_KEEP, 255},
        {D3DCMP_ALWAYS, 0, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_KEEP, 0},
        {D3DCMP_ALWAYS, 0, D3DSTENCILOP_DECR, D3DSTENCILOP_KEEP, 0},
        {D3DCMP_ALWAYS, 0, D3DSTENCILOP_INVERT, D3DSTENCILOP_KEEP, 0x0F},
        {D3DCMP_EQUAL, 5, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, 4},
        {D3DCMP_LESS, 5, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, 7},
        {D3DCMP_GREATER, 5, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, 7},
    };
    device->SetRenderState(D3DRS_STENCILENABLE, 1);
    for (const Case& c : kCases) {
        device->Clear(D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, c.start);
        device->SetRenderState(D3DRS_STENCILFUNC, c.func);
        device->SetRenderState(D3DRS_STENCILREF, c.reference);
        device->SetRenderState(D3DRS_STENCILPASS, c.pass);
        device->SetRenderState(D3DRS_STENCILFAIL, c.fail);
        DrawColorQuad(0, 0, 8, 8, 0xFF0000FF);
        // Direct3D compares reference `func` stencil value.
        const bool passes = Ref::Compare(c.func, c.reference, c.start);
        const uint8_t expected =
            Ref::StencilOperation(passes ? c.pass : c.fail, c.start, static_cast<uint8_t>(c.reference));
        // Read the stencil back: only pixels holding the expected value take green.
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILREF, expected);
        // Keep on both outcomes, so the reading draw does not alter the value it checks. The loop
        // sets all four states again for the next case.
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        DrawColorQuad(0, 0, 8, 8, 0xFF00FF00);
        EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u) << "func " << c.func << " start " << int(c.start);
    }
}

TEST_F(GLFixedFunction, TwoSidedStencilTreatsEachWindingApart)
{
    device->SetRenderState(D3DRS_STENCILENABLE, 1);
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
    // Clockwise pixels go from 0 to 1 and counter-clockwise ones wrap from 0 to 255.
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
    DrawColorQuad(0, 0, 8, 8, 0xFF0000FF);  // clockwise
    DrawColorQuad(24, 0, 16, 8, 0xFF0000FF);  // mirrored: counter-clockwise
    // Back to one set of operations, so the wide quads below test both areas alike.
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILREF, Ref::StencilOperation(D3DSTENCILOP_INCR, 0, 0));
    DrawColorQuad(0, 0, 24, 8, 0xFF00FF00);
    device->SetRenderState(D3DRS_STENCILREF, Ref::StencilOperation(D3DSTENCILOP_DECR, 0, 0));
    DrawColorQuad(0, 0, 24, 8, 0xFFFF0000);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(20, 4), 0xFFFF0000u);
    // Between the two quads the stencil is still 0, which matches neither reference.
    EXPECT_EQ(Pixel(12, 4), 0xFF000000u);
}

TEST_F(GLFixedFunction, CullModesDropOneWinding)
{
    struct Case {
        uint32_t cull;
        bool clockwise, drawn;
    };
    const Case kCases[] = {
        {D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true}, {D3DCULL_CCW, true, true},
        {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},  {D3DCULL_CW, false, true},
    };
    for (const Case& c : kCases) {
        device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        if (c.clockwise)
            DrawColorQuad(0, 0, 8, 8, 0xFFFFFFFF);
        else
            DrawColorQuad(8, 0, 0, 8, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(4, 4), c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << c.cull << " " << c.clockwise;
    }
}

TEST_F(GLFixedFunction, WireframeDrawsOnlyTheEdges)
{
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawColorQuad(4, 4, 40, 40, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 20), 0xFFFFFFFFu);
    // (30, 12) lies inside the upper left triangle, just short of the diagonal from (40, 4) to (4,
    // 40).
    EXPECT_EQ(Pixel(30, 12), 0xFF000000u);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    DrawColorQuad(4, 4, 40, 40, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(30, 12), 0xFFFFFFFFu);
}

TEST_F(GLFixedFunction, FlatShadingTakesEachTrianglesFirstVertex)
{
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    DrawQuad(0, 0, 32, 32, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE,
             [&](std::vector<uint32_t>& w, int corner) { w.push_back(colors[corner]); });
    // The strip's first triangle starts at the top left corner, the second at the top right.
    // OpenGL's default, the last vertex, would give blue and white instead.
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(28, 28), 0xFF00FF00u);
}

// ---------------------------------------------------------------- fog

TEST_F(GLFixedFunction, FogModesMatchTheReference)
{
    struct Case {
        const char* name;
        uint32_t tableMode, vertexMode;
        float start, end, density;
        bool perspective;
        float depth;  // eye distance with the perspective, else the depth 0..1
    };
    // The factor is the share of the object's colour. Linear from 2 to 12 at distance 5 gives (12
    // - 5) / 10 = 0.7, exp gives e^-0.75 = 0.47, exp2 gives e^-0.5625 = 0.57, and a distance past
    // the end gives 0, all fog.
    const Case kCases[] = {
        {"table linear", D3DFOG_LINEAR, D3DFOG_NONE, 2, 12, 1, true, 5},
        {"table exp", D3DFOG_EXP, D3DFOG_NONE, 0, 1, 0.15f, true, 5},
        {"table exp2", D3DFOG_EXP2, D3DFOG_NONE, 0, 1, 0.15f, true, 5},
        {"table linear past the end", D3DFOG_LINEAR, D3DFOG_NONE, 2, 4, 1, true, 5},
        {"table linear on depth", D3DFOG_LINEAR, D3DFOG_NONE, 0, 1, 1, false, 0.25f},
        {"vertex linear", D3DFOG_NONE, D3DFOG_LINEAR, 2, 12, 1, true, 8},
        {"vertex exp", D3DFOG_NONE, D3DFOG_EXP, 0, 1, 0.1f, true, 8},
    };
    constexpr uint32_t kFogColor = 0xFFFF4000;
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGCOLOR, kFogColor);
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    for (const Case& c : kCases) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
        device->SetRenderState(D3DRS_FOGSTART, F(c.start));
        device->SetRenderState(D3DRS_FOGEND, F(c.end));
        device->SetRenderState(D3DRS_FOGDENSITY, F(c.density));
        SetTransform(D3DTS_PROJECTION, c.perspective ? Perspective() : PixelProjection());
        // At distance d the 90 degree view is d wide to each side, so a quad from -d to d fills
        // the width and more than the height. Y points up here, hence the positive top.
        if (c.perspective)
            DrawColorQuad(-c.depth, c.depth, c.depth, -c.depth, 0xFF2080FF, c.depth);
        else
            DrawColorQuad(0, 0, kWidth, kHeight, 0xFF2080FF, c.depth);
        const float factor = Ref::FogFactor(c.tableMode != D3DFOG_NONE ? c.tableMode : c.vertexMode, c.start, c.end,
                                            c.density, c.depth);
        const CColor expected = Ref::ApplyFog(CColor::FromARGB(0xFF2080FF), CColor::FromARGB(kFogColor), factor);
        ExpectNear(32, 24, expected.ToARGB(), c.name);
    }
}

// ---------------------------------------------------------------- clip plane

TEST_F(GLFixedFunction, ClipPlaneCutsInWorldSpace)
{
    // The object sits 20 pixels to the right: the plane keeps world x >= 32.
    SetTransform(D3DTS_WORLD, Translation(20, 0, 0));
    // Points with x - 32 >= 0 are kept. The quad spans world x 20 to 64: pixel 28 is cut and pixel
    // 40 stays. Applied to object coordinates, the plane would cut up to pixel 52 and take pixel
    // 40 as well.
    const float plane[4] = {1, 0, 0, -32};
    device->SetClipPlane(0, plane);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    DrawColorQuad(0, 0, 44, 16, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(28, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(40, 8), 0xFFFFFFFFu);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    DrawColorQuad(0, 16, 44, 32, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(28, 24), 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- texture coordinates

TEST_F(GLFixedFunction, CoordinateGenerationAndTransformsMatchTheReference)
{
    // Red, green / blue, white; sampled at points, repeated.
    constexpr uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    device->SetTexture(0, MakeTexture(2, 2, {kTexels[0], kTexels[1], kTexels[2], kTexels[3]}));
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    // Maps the components x and y of a normal from -1..1 to 0..1 as n * 0.5 + 0.5.
    const float kSphere[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    struct Case {
        const char* name;
        uint32_t index, flags;
        Matrix matrix;
        int setSize;      // coordinates per vertex, from x / 64 and y / 48 (times q)
        float q;          // third coordinate of three-coordinate sets
        Ref::Vector3 normal;
    };
    // A set of two coordinates has an implicit 1 in third place, so its third matrix row does the
    // moving. In the projected case the coordinates are doubled and divided by q = 2 again;
    // without the division the pattern would repeat twice as often. The untransformed case carries
    // a translation that must have no effect.
    const Case kCases[] = {
        {"camera-space position scaled", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2,
         {1 / 32.0f, 0, 0, 0, 0, 1 / 32.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 2, 1, {0, 0, -1}},
        {"set moved by the third row", 0, D3DTTFF_COUNT2, {1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0.25f, 1, 0, 0, 0, 0, 1}, 2, 1,
         {0, 0, -1}},
        {"set swapped", 0, D3DTTFF_COUNT2, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 2, 1, {0, 0, -1}},
        {"projected", 0, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, Translation(0, 0, 0), 3, 2, {0, 0, -1}},
        {"untransformed", 0, D3DTTFF_DISABLE, Translation(0.5f, 0.5f, 0), 2, 1, {0, 0, -1}},
        {"sphere map from the normal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2, {}, 2, 1, {0.6f, -0.48f, -0.64f}},
        {"reflection", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT3,
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}, 2, 1, {0.3f, 0.2f, -0.8f}},
    };
    const int kProbes[][2] = {{6, 5}, {20, 9}, {37, 30}, {50, 14}, {13, 41}, {58, 44}};
    device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    // The camera stands back from the quad, so no corner lies at the eye.
    SetTransform(D3DTS_VIEW, Translation(0, 0, 0.5f));
    for (const Case& c : kCases) {
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.index);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        Matrix matrix = c.matrix;
        // The table leaves this matrix empty; kSphere is put in its place.
        if (c.index == D3DTSS_TCI_CAMERASPACENORMAL)
            std::copy(kSphere, kSphere + 16, matrix.begin());
        SetTransform(D3DTS_TEXTURE(0), matrix);
        // The size of set 0 sits in bits 16 and 17 of the vertex format; two coordinates are coded
        // as 0.
        const uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL | kTex1 | (c.setSize == 3 ? D3DFVF_TEXTUREFORMAT3 << 16 : 0);
        const float corners[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
        Ref::Vector4 sets[4];
        Ref::Vector4 uvs[4];
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0], y = corners[i][1];
            sets[i] = {x / kWidth * c.q, y / kHeight * c.q, c.q, 1};
            // Coordinates are worked out at the corners, as the fixed pipeline generates them per
            // vertex. State() has to hold this case's index, flags and matrix by now.
            uvs[i] = Ref::TextureCoordinates(State(), 0, sets[i], c.setSize, {x, y, 0}, c.normal);
        }
        DrawQuad(0, 0, kWidth, kHeight, 0, fvf, [&](std::vector<uint32_t>& w, int corner) {
            w.insert(w.end(), {F(c.normal[0]), F(c.normal[1]), F(c.normal[2])});
            for (int i = 0; i < c.setSize; ++i)
                w.push_back(F(sets[corner][i]));
        });
        for (const auto& probe : kProbes) {
            // Each corner's coordinates, interpolated across its triangle.
            const float s = float(probe[0]) / kWidth, t = float(probe[1]) / kHeight;
            // s + t = 1 is the diagonal from top right to bottom left. Beyond it the second
            // triangle is spanned from the bottom right corner. Probe (37, 30) has 0.58 + 0.63 =
            // 1.2 and uses that triangle, (6, 5) the first.
            Ref::Vector4 uv;
            for (int i = 0; i < 4; ++i)
                uv[i] = s + t <= 1 ? uvs[0][i] + s * (uvs[1][i] - uvs[0][i]) + t * (uvs[2][i] - uvs[0][i])
                                   : uvs[3][i] + (1 - s) * (uvs[2][i] - uvs[3][i]) + (1 - t) * (uvs[1][i] - uvs[3][i]);
            // Repeats the two texels: 1.25 gives floor(2.5) & 1 = 0, and -0.25 gives -1 & 1 = 1.
            const auto texel = [](float v) { return static_cast<int>(std::floor(v * 2)) & 1; };
            const uint32_t expected = kTexels[texel(uv[1]) * 2 + texel(uv[0])];
            EXPECT_EQ(Pixel(probe[0], probe[1]), expected)
                << c.name << " at " << probe[0] << "," << probe[1] << " uv " << uv[0] << "," << uv[1];
        }
    }
}

// ---------------------------------------------------------------- vertex blending

TEST_F(GLFixedFunction, TwoBoneIndexedBlendingMatchesTheProcessor)
{
    // Of the two blend slots the last holds four bone numbers in bytes, so a vertex has one
    // weight; the second bone gets 1 minus that weight.
    constexpr uint32_t kFvf = D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE;
    SetTransform(D3DTS_WORLDMATRIX(3), Translation(8, 0, 0));
    SetTransform(D3DTS_WORLDMATRIX(7), Translation(40, 16, 0));
    device->SetRenderState(D3DRS_VERTEXBLEND, 1);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1);
    // The top corners follow bone 3 alone, the bottom ones mostly bone 7.
    const float weights[4] = {1, 1, 0.25f, 0.25f};
    const uint8_t bones[4] = {3, 7, 0, 0};
    uint32_t packed;
    // Copied as bytes, so they lie in the vertex in this order on any machine.
    std::memcpy(&packed, bones, 4);
    DrawQuad(0, 0, 8, 8, 0, kFvf, [&](std::vector<uint32_t>& w, int corner) {
        w.insert(w.end(), {F(weights[corner]), packed, 0xFF00FF00});
    });
    // The middle of the four blended corners.
    const float cornerPositions[4][2] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
    float middle[2] = {0, 0};
    for (int i = 0; i < 4; ++i) {
        // The bottom corners move in x by 0.25 * 8 + 0.75 * 40 = 32 and in y by 0.75 * 16 = 12.
        // The quad then has corners (8, 0), (16, 0), (32, 20) and (40, 20), and its middle is (24,
        // 10).
        const Ref::Vector4 p =
            Ref::BlendPosition(State(), {cornerPositions[i][0], cornerPositions[i][1], 0}, &weights[i], 1, bones);
        middle[0] += p[0] / 4;
        middle[1] += p[1] / 4;
    }
    EXPECT_EQ(Pixel(static_cast<int32_t>(middle[0]), static_cast<int32_t>(middle[1])), 0xFF00FF00u);
    // Where the unblended matrices alone would have put the bottom corner.
    EXPECT_EQ(Pixel(12, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(46, 22), 0xFF000000u);

    // The same vertices again, with weights and bones still in the format but without effect: the
    // quad lands at y 30 to 38.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
    device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    SetTransform(D3DTS_WORLD, Translation(0, 30, 0));
    DrawQuad(0, 0, 8, 8, 0, kFvf, [&](std::vector<uint32_t>& w, int corner) {
        w.insert(w.end(), {F(weights[corner]), packed, 0xFF00FF00});
    });
    EXPECT_EQ(Pixel(4, 34), 0xFF00FF00u) << "blending off: the world matrix alone";
}

TEST_F(GLFixedFunction, NonIndexedBlendingUsesTheFirstWorldMatrices)
{
    SetTransform(D3DTS_WORLDMATRIX(0), Translation(0, 0, 0));
    SetTransform(D3DTS_WORLDMATRIX(1), Translation(32, 0, 0));
    // One weight per vertex; the second matrix gets the rest, so x moves by 0.5 * 0 + 0.5 * 32 =
    // 16.
    device->SetRenderState(D3DRS_VERTEXBLEND, 1);
    // Half of each matrix: the quad lands 16 pixels to the right.
    DrawQuad(0, 0, 8, 8, 0, D3DFVF_XYZB1 | D3DFVF_DIFFUSE,
             [](std::vector<uint32_t>& w, int) { w.insert(w.end(), {F(0.5f), 0xFFFFFFFF}); });
    EXPECT_EQ(Pixel(20, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
}

// ---------------------------------------------------------------- programs

TEST_F(GLFixedFunction, ProgramsAreBuiltOnlyOnTheFirstFrame)
{
    // One frame uses three setups: plain, fogged, and fogged with a light. It resets fog and
    // lighting itself, but the fog mode stays linear, so from the second frame on the plain draw
    // differs from its first time in a state that must not call for another program.
    const auto frame = [&] {
        device->SetRenderState(D3DRS_FOGENABLE, 0);
        DrawColorQuad(0, 0, 8, 8, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_FOGENABLE, 1);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        DrawColorQuad(8, 0, 16, 8, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_LIGHTING, 1);
        device->LightEnable(0, true);
        DrawColorQuad(16, 0, 24, 8, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->LightEnable(0, false);
    };
    frame();
    const size_t built = device->ProgramCount();
    // One program per setup; the count starts anew because the fixture makes a new device for each
    // test.
    EXPECT_EQ(built, 3u);
    frame();
    frame();
    EXPECT_EQ(device->ProgramCount(), built);
}

}  // namespace
