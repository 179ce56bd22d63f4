// Geometry drawn twice by different generated programs meets the depths it
// wrote: a bumpy, tilted mesh drawn lit from its buffers, then again unlit in
// immediate mode with less-or-equal depth and depth writes off, covers every
// pixel the second time. Shadows and other overlays are drawn this way over
// depth the decor wrote.
#include "framework/Display.h"
#include "framework/IndexBuffer.h"
#include "framework/VertexBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
// 33 * 33 = 1089 vertices, well within the range of the 16-bit indices.
constexpr int32_t kSide = 32;  // grid cells per side
constexpr uint32_t kBlack = 0xFF000000;
constexpr int32_t kCullNone = 0;
constexpr int32_t kCompareLessEqual = 2;
constexpr int32_t kModelMatrix = 0;
constexpr int32_t kProjectionMatrix = 1;
constexpr int32_t kCameraMatrix = 2;

struct SMesh {
    std::vector<CVertex> vertices;
    std::vector<uint16_t> indices;
};

// A grid wider than the view, with uneven heights so that depths vary from
// vertex to vertex at no simple ratio.
SMesh BumpyGrid()
{
    SMesh mesh;
    for (int32_t j = 0; j <= kSide; ++j)
        for (int32_t i = 0; i <= kSide; ++i) {
            CVertex v;
            // x and y run from -16 to 16. At the mesh's distance of 8 the view reaches 8 to each
            // side and 6 up and down, which leaves room for the tilt.
            v.position[0] = -16.0f + 32.0f * float(i) / kSide;
            v.position[1] = -16.0f + 32.0f * float(j) / kSide;
            v.position[2] = 0.37f * std::sin(float(i * 7 + j * 13)) + 0.21f * std::cos(float(i * j));
            v.position[3] = 1.0f;
            // Each vertex has the same normal whatever the bumps do. Before the tilt it faces the
            // camera, and the light shines along +z, so the mesh is lit from the viewer's side.
            v.normal[2] = -1.0f;
            v.diffuse = 0xFFFF0000;
            mesh.vertices.push_back(v);
        }
    const auto at = [](int32_t i, int32_t j) { return uint16_t(j * (kSide + 1) + i); };
    for (int32_t j = 0; j < kSide; ++j)
        for (int32_t i = 0; i < kSide; ++i)
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                     at(i + 1, j + 1), at(i, j + 1)});
    return mesh;
}

// Holds the device and one reference to each buffer drawn from. CDisplay is used through static
// calls, so what a test binds there outlives the fixture unless TearDown undoes it.
class GLDepthInvariance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Handle(), nullptr);
        ASSERT_EQ(AttachOpenGLDisplay(m_window.Handle(), kWidth, kHeight, m_device), D3D_OK);
    }
    void TearDown() override
    {
        // Order matters: the buffers are unbound and the change is applied before they are
        // released, and the device is detached and destroyed last, after the buffers made through
        // it.
        CDisplay::SetStreamSource(0, nullptr);
        CDisplay::SetIndices(nullptr, 0);
        CDisplay::ApplyStates();
        for (CVertexBuffer* buffer : m_vertexBuffers)
            buffer->Release();
        for (CIndexBuffer* buffer : m_indexBuffers)
            buffer->Release();
        CDisplay::ReleaseImmediateBuffer();
        CDisplay::AttachDevice(nullptr, 0, 0);
        m_device.reset();
    }

    std::vector<uint32_t> BackBuffer()
    {
        CDeviceSurface* surface = static_cast<Platform::CGLRenderDevice*>(m_device.get())->GetBackBuffer();
        D3DLOCKED_RECT locked;
        const RECT whole{0, 0, kWidth, kHeight};
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        EXPECT_EQ(surface->LockRect(&locked, &whole, D3DLOCK_READONLY), D3D_OK);
        // Rows are copied one by one because the locked pitch may be larger than 160 * 4 bytes.
        for (int32_t y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[size_t(y) * kWidth], static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                        size_t(kWidth) * 4);
        surface->UnlockRect();
        // Alpha is forced to opaque, so the comparisons in the test judge colour alone.
        for (uint32_t& pixel : pixels)
            pixel |= 0xFF000000;
        return pixels;
    }

    void DrawFromBuffers(const SMesh& mesh)
    {
        // The format keeps position and normal but no colour, so the red of the first drawing
        // comes from the light and the material.
        CVertexBuffer* vertices = CDisplay::CreateVertexBuffer(uint32_t(mesh.vertices.size()),
                                                               CVertexFormat(kVertexPosition | kVertexNormal, 0), 0);
        CIndexBuffer* indices = CDisplay::CreateIndexBuffer(uint32_t(mesh.indices.size()), 0);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        // This reference is the one TearDown gives back.
        vertices->AddRef();
        indices->AddRef();
        m_vertexBuffers.push_back(vertices);
        m_indexBuffers.push_back(indices);
        ASSERT_EQ(vertices->SetVertices(mesh.vertices.data(), uint32_t(mesh.vertices.size()), 0), 0);
        ASSERT_EQ(indices->SetIndices(mesh.indices.data(), uint32_t(mesh.indices.size())), 0);
        CDisplay::SetStreamSource(0, vertices);
        CDisplay::SetIndices(indices, 0);
        CDisplay::SetPrimitive(CDisplay::kTriangles, int32_t(mesh.indices.size()));
        CDisplay::DrawPrimitive();
        CDisplay::SetIndices(nullptr, 0);
    }

    static void DrawImmediate(const SMesh& mesh, uint32_t colour)
    {
        // The indices are expanded into 6144 single vertices that take their positions from the
        // same array as the buffers, so a difference in depth must come from the way they are
        // drawn.
        CDisplay::Begin(CDisplay::kTriangles);
        CDisplay::Color(&colour);
        for (uint16_t index : mesh.indices)
            CDisplay::Vertex3(mesh.vertices[index].position);
        CDisplay::End();
    }

    CGLTestWindow m_window{kWidth, kHeight};
    std::unique_ptr<CRenderDevice> m_device;
    std::vector<CVertexBuffer*> m_vertexBuffers;
    std::vector<CIndexBuffer*> m_indexBuffers;
};

TEST_F(GLDepthInvariance, AMeshDrawnFromBuffersThenInImmediateModeCoversEveryPixel)
{
    // Tilted about x and turned about z, 8 units in front of a perspective
    // camera (near 1, far 100).
    const float a = 0.35f, b = 0.23f;
    CMatrix4 model;
    model.SetRows({std::cos(b), std::sin(b), 0, 0}, {-std::sin(b) * std::cos(a), std::cos(b) * std::cos(a), std::sin(a), 0},
                  {std::sin(b) * std::sin(a), -std::cos(b) * std::sin(a), std::cos(a), 0}, {0.13f, -0.07f, 8.0f, 1});
    // Depth is q - q / z: 0 at distance 1, 1 at distance 100 and about 0.88 at distance 8. Vectors
    // are rows, hence the translation in the last row of the model matrix.
    const float q = 100.0f / 99.0f;
    CMatrix4 projection;
    projection.SetRows({1, 0, 0, 0}, {0, float(kWidth) / kHeight, 0, 0}, {0, 0, q, 1}, {0, 0, -q, 0});
    CDisplay::SetTransform(kModelMatrix, model);
    CDisplay::SetTransform(kCameraMatrix, CMatrix4());
    CDisplay::SetTransform(kProjectionMatrix, projection);
    CDisplay::SetCullMode(kCullNone);
    CDisplay::SetDepthTest(1);
    // With less-or-equal an exactly repeated depth passes, while one that comes out even a step
    // farther is rejected.
    CDisplay::SetDepthFunc(kCompareLessEqual);
    CDisplay::Clear(3, &kBlack, 1.0f, 0);
    CDisplay::BeginScene();

    // Lit by one directional light, red by its material.
    const SMesh mesh = BumpyGrid();
    CDisplay::SetLighting(true);
    CDisplay::SetMaterial(CColor(0, 0, 0, 1), CColor(0, 0, 0, 1), CColor(0, 0, 0, 1), CColor(1, 0, 0, 1), 1.0f);
    CDisplay::SetLight(0, 3, CColor(0, 0, 0, 1), CColor(0.2f, 0.2f, 0.2f, 1), CColor(0, 0, 0, 1), 1, 0, 0, 1000, 1, 0,
                       0);
    CDisplay::SetLightDirection(0, {0, 0, 1});
    CDisplay::SetLightEnable(0, true);
    DrawFromBuffers(mesh);
    CDisplay::EndScene();
    const std::vector<uint32_t> first = BackBuffer();
    int32_t uncovered = 0;
    for (uint32_t pixel : first)
        uncovered += (pixel & 0x00FF0000) == 0;
    // A pixel the first drawing left open would keep the cleared depth 1.0 and let the second one
    // through, proving nothing.
    ASSERT_EQ(uncovered, 0) << "the mesh fills the view";

    CDisplay::BeginScene();
    CDisplay::SetLighting(false);
    CDisplay::SetLightEnable(0, false);
    // Without depth writes the second drawing is compared only with depths of the first.
    CDisplay::SetDepthWrite(false);
    DrawImmediate(mesh, 0xFF00FF00);
    CDisplay::EndScene();
    const std::vector<uint32_t> second = BackBuffer();
    int32_t missed = 0;
    // A pixel that failed the depth test keeps the red of the first drawing and is counted here.
    for (uint32_t pixel : second)
        missed += pixel != 0xFF00FF00u;
    EXPECT_EQ(missed, 0) << "pixels where the second drawing lost the depth test";
}

}  // namespace
