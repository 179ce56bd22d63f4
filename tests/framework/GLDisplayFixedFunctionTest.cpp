/*
 * Draws quads through CDisplay on the OpenGL device, in a 64 by 48 window, and reads single pixels
 * back. SetUp installs a projection that makes vertex positions pixel coordinates, so a test can
 * tell where a corner lands. DrawQuad fills and binds a vertex buffer and draws it at once, so
 * states have to be set before it is called. BackPixel then fetches the result, to be compared
 * with a colour from FixedPipelineReference or one worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/BufferSurface.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3DSurface.h"
#include "framework/Display.h"
#include "framework/VertexBuffer.h"
#include "framework/2DTexture.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/FixedPipelineReference.h"
#include "tests/support/WindowFixture.h"

namespace Ref = FixedPipelineReference;

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int kPaletteMatrix0 = 19;

// Reads one pixel of render target 0 with its alpha forced to 0xFF, so comparisons concern the
// colour alone. The target's pixels must be four bytes wide and the coordinates must lie inside
// it.
uint32_t BackPixel(int32_t x, int32_t y)
{
    Ondrel::CSurface& surface = *CDisplay::GetRenderTarget(0);
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    uint32_t value = 0;
    std::memcpy(&value, surface.PixelAt(x, y), 4);
    return value | 0xFF000000;
}

CMatrix4 Translation(float x, float y, float z)
{
    CMatrix4 matrix;
    matrix.SetTranslation(C3DVector(x, y, z));
    return matrix;
}

// Pixel coordinates (y down) to clip space, the depth kept.
CMatrix4 PixelProjection()
{
    CMatrix4 projection;
    // Vectors are rows, so the translation sits in row 3. x = 0 and 64 go to -1 and 1, y = 0 and
    // 48 go to 1 and -1.
    projection(0, 0) = 2.0f / kWidth;
    projection(1, 1) = -2.0f / kHeight;
    projection(3, 0) = -1;
    projection(3, 1) = 1;
    return projection;
}

// The front end of the display drawing through the OpenGL device: what it
// sends must come out as Direct3D's fixed pipeline would draw it.
class GLDisplayFixedFunction : public ::testing::Test {
protected:
    // The last argument, 0, leaves a driver already chosen in the environment alone. This has to
    // happen before Initialize opens the window.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::Initialize(WindowSettings(kWidth, kHeight));
        CDisplay::SetCullMode(0);
        CDisplay::SetDepthTest(0);
        CDisplay::SetTransform(1, PixelProjection());
    }

    void TearDown() override
    {
        // Gives back the references DrawQuad took, while the display still exists.
        for (CVertexBuffer* buffer : buffers)
            buffer->Release();
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }

    const CDeviceState& DeviceState() const
    {
        // The cast holds only while the display runs on a CGLRenderDevice. The lighting reference
        // works from this state, so it uses the values as the device received them.
        return static_cast<Platform::CGLRenderDevice*>(CDisplay::GetDevice()->Device())->State();
    }

    // A quad (top left, top right, bottom left, bottom right) of vertices
    // finished by `fill`.
    void DrawQuad(float left, float top, float right, float bottom, const CVertexFormat& format,
                  void (*fill)(CVertex&, int) = nullptr)
    {
        CVertexBuffer* buffer = CDisplay::CreateVertexBuffer(4, format, 0);
        // A failure here leaves only this method; the calling test goes on.
        ASSERT_NE(buffer, nullptr);
        buffer->AddRef();
        buffers.push_back(buffer);
        CVertex vertices[4];
        const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            vertices[i].position[0] = corners[i][0];
            vertices[i].position[1] = corners[i][1];
            vertices[i].position[2] = 0.5f;
            // Bit 0 of i means right and bit 1 means bottom, so the coordinates run from (0, 0) at
            // the top left to (1, 1) at the bottom right.
            vertices[i].texCoords[0][0] = static_cast<float>(i & 1);
            vertices[i].texCoords[0][1] = static_cast<float>(i >> 1);
            if (fill != nullptr)
                fill(vertices[i], i);
        }
        buffer->SetVertices(vertices, 4, 0);
        // The binding outlasts this call, so a later bare DrawPrimitive draws the same quad again.
        CDisplay::SetStreamSource(0, buffer);
        CDisplay::SetPrimitive(CDisplay::kTriangleStrip, 4);
        CDisplay::DrawPrimitive();
    }

    std::vector<CVertexBuffer*> buffers;
};

TEST_F(GLDisplayFixedFunction, LitDrawsMatchTheReference)
{
    CDisplay::SetLighting(true);
    CDisplay::SetMaterial(CColor{0.4f, 0.4f, 0.4f, 1}, CColor{0.9f, 0.6f, 0.3f, 1}, CColor{0, 0, 0, 1},
                          CColor{0.1f, 0, 0, 1}, 0);
    // Directional (kind 2) light on a slant; then a point light with its
    // attenuation bit (0x10) in front of the quad.
    CDisplay::SetLight(0, 2, CColor{0.2f, 0.2f, 0.2f, 1}, CColor{1, 1, 1, 1}, CColor{1, 1, 1, 1}, 1, 0, 0, 0, 0, 0, 0);
    CDisplay::SetLightDirection(0, C3DVector(0.6f, 0, 0.8f));
    CDisplay::SetLightEnable(0, true);
    const auto facing = [](CVertex& v, int) { v.normal[2] = -1; };
    DrawQuad(0, 0, kWidth, kHeight, CVertexFormat(kVertexPosition | kVertexNormal, 0), facing);
    // A directional light is the same at every position, so one corner stands for the whole quad.
    // It meets the normal at a cosine of 0.8.
    const Ref::SLitVertex directional = Ref::Light(DeviceState(), {0, 0, 0.5f}, {0, 0, -1});
    EXPECT_LE(Ref::ColorDistance(BackPixel(32, 24), directional.diffuse.ToARGB() | 0xFF000000), 3);

    CDisplay::SetLightEnable(0, false);
    CDisplay::SetLight(1, 1 | 0x10, CColor{0, 0, 0, 1}, CColor{0, 1, 0.5f, 1}, CColor{1, 1, 1, 1}, 0.5f, 0.02f, 0,
                       1000, 0, 0, 0);
    CDisplay::SetLightPosition(1, C3DVector(32, 24, -20));
    CDisplay::SetLightEnable(1, true);
    // A small quad around the light's foot: its corners are lit alike.
    DrawQuad(28, 20, 36, 28, CVertexFormat(kVertexPosition | kVertexNormal, 0), facing);
    // The corners are 4 pixels off the light in x and y and 20.5 in depth, all about 21.3 away.
    // They get the same colour, and so does the pixel between them.
    const Ref::SLitVertex point = Ref::Light(DeviceState(), {28, 20, 0.5f}, {0, 0, -1});
    EXPECT_LE(Ref::ColorDistance(BackPixel(32, 24), point.diffuse.ToARGB() | 0xFF000000), 3);
}

TEST_F(GLDisplayFixedFunction, ConstantColourModulatesTheTextureOfUncolouredVertices)
{
    C2DTexture* texture = CDisplay::Create2DTexture(1, 1, CPixelFormat::kA8R8G8B8, 1, 0, nullptr);
    texture->AddRef();
    CBufferSurface grey(1, 1, CPixelFormat::kA8R8G8B8);
    Ondrel::CSurface::Fill(grey, 0xFF808080);
    texture->UpdateLevel(0, grey);
    CDisplay::SetTexture(0, texture);
    CDisplay::SetStageMode(0, 2);
    CDisplay::SetConstantColor(CColor{1, 0.5f, 0, 1});
    DrawQuad(0, 0, 16, 16, CVertexFormat(kVertexPosition, 2));
    // The vertices carry no colour, so the constant one is used: 0x80 times (1, 0.5, 0) gives
    // 0x80, 0x40 and 0.
    EXPECT_LE(Ref::ColorDistance(BackPixel(8, 8), 0xFF804000), 2);
    CDisplay::SetTexture(0, nullptr);
    CDisplay::DrawPrimitive();
    texture->Release();
}

TEST_F(GLDisplayFixedFunction, SkinnedVerticesFollowTheirPaletteMatrices)
{
    CDisplay::SetTransform(kPaletteMatrix0 + 1, Translation(8, 0, 0));
    CDisplay::SetTransform(kPaletteMatrix0 + 2, Translation(40, 16, 0));
    CDisplay::SetBlendMatrixCount(3);
    // Blend count 2: one weight and one word of palette indices.
    const CVertexFormat skinned(kVertexPosition | 0x200 | kVertexDiffuse, 0);
    DrawQuad(0, 0, 8, 8, skinned, [](CVertex& v, int) {
        // Only the first weight is stored; the second matrix gets the rest, 1 - 0.25.
        v.blendWeights[0] = 0.25f;
        v.paletteIndices[0] = 1;
        v.paletteIndices[1] = 2;
        v.diffuse = 0xFF00FF00;
    });
    // 0.25 of (8, 0) and 0.75 of (40, 16): moved by (32, 12).
    EXPECT_EQ(BackPixel(36, 16), 0xFF00FF00u);
    // These two pixels are the middles of where matrix 1 alone and matrix 2 alone would put the
    // quad.
    EXPECT_EQ(BackPixel(12, 4), 0xFF000000u);
    EXPECT_EQ(BackPixel(44, 20), 0xFF000000u);
}

TEST_F(GLDisplayFixedFunction, FogAndClipPlaneReachThePixels)
{
    CDisplay::SetFogEnable(true);
    CDisplay::SetFog(2, 0, 1, 1);  // linear from depth 0 to 1
    CDisplay::SetFogColor(CColor{1, 0, 0, 1});
    CDisplay::SetClipPlane(true, CVector4(-1, 0, 0, 32));  // keeps x <= 32
    DrawQuad(0, 0, kWidth, 16, CVertexFormat(kVertexPosition | kVertexDiffuse, 0),
             [](CVertex& v, int) { v.diffuse = 0xFF0000FF; });
    // At depth 0.5 the factor is (1 - 0.5) / (1 - 0) = 0.5, an even mix of blue and red.
    const float factor = Ref::FogFactor(D3DFOG_LINEAR, 0, 1, 1, 0.5f);
    const CColor expected = Ref::ApplyFog(CColor{0, 0, 1, 1}, CColor{1, 0, 0, 1}, factor);
    EXPECT_LE(Ref::ColorDistance(BackPixel(16, 8), expected.ToARGB()), 3);
    // The quad covers this pixel, but -48 + 32 is below zero, so the plane cuts it away.
    EXPECT_EQ(BackPixel(48, 8), 0xFF000000u);
}

TEST_F(GLDisplayFixedFunction, ProjectiveCoordinatesFromTheCameraSpacePosition)
{
    C2DTexture* texture = CDisplay::Create2DTexture(2, 2, CPixelFormat::kA8R8G8B8, 1, 0, nullptr);
    texture->AddRef();
    CBufferSurface quarters(2, 2, CPixelFormat::kA8R8G8B8);
    const uint32_t kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i)
        std::memcpy(quarters.PixelAt(i & 1, i >> 1), &kTexels[i], 4);
    texture->UpdateLevel(0, quarters);
    CDisplay::SetTexture(0, texture);
    CDisplay::SetTextureFilter(0, 1, 1, 0);  // point sampling
    CDisplay::SetStageMode(0, 3);
    CDisplay::SetTexGenMode(0, 5);
    CDisplay::SetTextureTransformFlags(0, 0x18);
    // (x, y, z, 1) becomes (x, y, 0, 64 z): at depth 0.5 the texture spans 32 pixels.
    CMatrix4 projector;
    // The last row must be zero, or the position's w of 1 would add to the result.
    projector.SetRows(CVector4(1, 0, 0, 0), CVector4(0, 1, 0, 0), CVector4(0, 0, 0, 64), CVector4(0, 0, 0, 0));
    CDisplay::SetTransform(3, projector);
    DrawQuad(0, 0, kWidth, kHeight, CVertexFormat(kVertexPosition, 0));
    // The divisor is 64 * 0.5 = 32, so pixel (8, 8) samples (0.25, 0.25), the red texel, and (24,
    // 8) samples (0.75, 0.25), the green one.
    EXPECT_EQ(BackPixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(BackPixel(24, 8), 0xFF00FF00u);
    EXPECT_EQ(BackPixel(8, 20), 0xFF0000FFu);
    // (1.75, 1.25) wraps to (0.75, 0.25), the green texel.
    EXPECT_EQ(BackPixel(56, 40), 0xFF00FF00u);  // repeated
    EXPECT_EQ(BackPixel(24, 20), 0xFFFFFFFFu);
    CDisplay::SetTexture(0, nullptr);
    CDisplay::DrawPrimitive();
    texture->Release();
}

}  // namespace
