#include "engine3d/DebugDraw.h"

#include <string>
#include <vector>

#include "engine3d/Camera.h"
#include "framework/RenderStates.h"
#include "tests/framework/DisplayFixture.h"

namespace {

using Texts = std::vector<std::string>;

// Marker shapes drawn on the recording device: each draw's vertices as
// positions (and normals), in order.
class DebugDrawTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        m_device.SetKeepDrawnVertices(true);
    }
    // Forgets the calls and the vertices drawn so far.
    void Forget()
    {
        m_device.ClearCalls();
        m_seen = m_device.DrawnVertices().size();
    }
    // The vertices of each draw since the last Forget.
    std::vector<std::vector<CVertex>> Batches() const
    {
        const CVertexFormat format(0x2011, 2);
        std::vector<std::vector<CVertex>> batches;
        const auto& drawn = m_device.DrawnVertices();
        for (size_t b = m_seen; b < drawn.size(); ++b) {
            const std::vector<uint8_t>& bytes = drawn[b];
            std::vector<CVertex>& batch = batches.emplace_back();
            for (size_t offset = 0; offset < bytes.size(); offset += format.VertexSize())
                batch.push_back(format.Unpack(bytes.data() + offset));
        }
        return batches;
    }
    static C3DVector At(const CVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

    size_t m_seen = 0;
};

TEST_F(DebugDrawTest, SphereCirclesGoOnceRoundAndOneSegmentPast)
{
    struct Case {
        int32_t segments;
        uint32_t strip;  // vertices per circle
    };
    for (const Case& c : {Case{4, 6}, Case{16, 17}, Case{24, 26}}) {
        Forget();
        DebugDrawSphere({1, 2, 3}, 2.0f, c.segments);
        const std::string strip = "DrawPrimitive 3 0 " + std::to_string(c.strip - 1);
        EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{strip, strip, strip, "DrawPrimitive 2 0 3"}))
            << c.segments;
    }
    const auto batches = Batches();
    // The last sphere: its first circle starts at (cx + r, cy, cz), its
    // diameters end at the centre +- r.
    const std::vector<CVertex>& circle = batches[batches.size() - 4];
    EXPECT_EQ(At(circle[0]), C3DVector(3, 2, 3));
    EXPECT_NEAR(At(circle[6]).y, 2.0f + 2.0f * std::sin(6 * 6.283184f / 24), 1e-5f);
    const std::vector<CVertex>& diameters = batches.back();
    EXPECT_EQ(At(diameters[0]), C3DVector(-1, 2, 3));
    EXPECT_EQ(At(diameters[5]), C3DVector(1, 2, 5));

    // No segments: nothing, and no endless loop.
    Forget();
    DebugDrawSphere({0, 0, 0}, 1.0f, 0);
    DebugDrawSphere({0, 0, 0}, 1.0f, -3);
    EXPECT_TRUE(m_device.CallTexts(EDeviceCall::DrawPrimitive).empty());
}

TEST_F(DebugDrawTest, BoxEdgesAndFacesInTheirOrder)
{
    COrientedBox box;
    box.Set({10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 2, 3);
    const C3DVector k[8] = {{9, 18, 33}, {11, 18, 33}, {11, 22, 33}, {9, 22, 33},
                            {9, 18, 27}, {11, 18, 27}, {11, 22, 27}, {9, 22, 27}};
    DebugDrawOrientedBox(box, 0);
    const int edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(At(batches[0][size_t(i)]), k[edges[i]]) << i;

    // Filled: six fans, each with its outward normal.
    Forget();
    DebugDrawOrientedBox(box, 1);
    struct Face {
        C3DVector normal;
        int corners[4];
    };
    const Face faces[6] = {{{0, 0, 1}, {0, 1, 2, 3}},  {{0, 0, -1}, {4, 5, 6, 7}}, {{-1, 0, 0}, {0, 3, 7, 4}},
                           {{0, 1, 0}, {3, 2, 6, 7}},  {{1, 0, 0}, {6, 2, 1, 5}},  {{0, -1, 0}, {5, 1, 0, 4}}};
    batches = Batches();
    ASSERT_EQ(batches.size(), 6u);
    for (int f = 0; f < 6; ++f) {
        const auto& fan = batches[size_t(f)];
        ASSERT_EQ(fan.size(), 4u) << f;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(At(fan[size_t(i)]), k[faces[f].corners[i]]) << f << " " << i;
        EXPECT_EQ(C3DVector(fan[0].normal[0], fan[0].normal[1], fan[0].normal[2]), faces[f].normal) << f;
    }

    // The axis box: its corners with the top face at max y, the same orders and outward normals.
    Forget();
    DebugDrawAxisBox({{0, 0, 0}, {1, 2, 3}}, 1);
    batches = Batches();
    ASSERT_EQ(batches.size(), 6u);
    const auto& top = batches[0];  // k0 k1 k2 k3
    EXPECT_EQ(At(top[0]), C3DVector(0, 2, 0));
    EXPECT_EQ(At(top[2]), C3DVector(1, 2, 3));
    EXPECT_EQ(C3DVector(top[0].normal[0], top[0].normal[1], top[0].normal[2]), C3DVector(0, 1, 0));
    const auto& front = batches[2];  // k0 k3 k7 k4
    EXPECT_EQ(C3DVector(front[0].normal[0], front[0].normal[1], front[0].normal[2]), C3DVector(0, 0, -1));

    // Zero extents: twelve lines of length zero.
    Forget();
    DebugDrawOrientedBox(COrientedBox(), 0);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 2 0 12"}));
}

TEST_F(DebugDrawTest, PlanePatchAroundItsNearestPoint)
{
    DebugDrawPlane({{0, 0, 1}, 5}, 0);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 2u);
    // u = (-20, 0, 0), v = n x u = (0, -20, 0): the loop P - u + v, P - u - v, P + u - v, P + u + v.
    const std::vector<C3DVector> loop = {{20, -20, 5}, {20, 20, 5}, {-20, 20, 5}, {-20, -20, 5}, {20, -20, 5}};
    ASSERT_EQ(batches[0].size(), loop.size());
    for (size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(At(batches[0][i]), loop[i]) << i;
    EXPECT_EQ(batches[0][0].diffuse, 0xFFFFFFFFu);
    // The normal marker in blue, 20 long.
    EXPECT_EQ(At(batches[1][0]), C3DVector(0, 0, 5));
    EXPECT_EQ(At(batches[1][1]), C3DVector(0, 0, 25));
    EXPECT_EQ(batches[1][0].diffuse, 0xFF0000FFu);
    // Another normal: u = (n.y, -n.x, 0), not normalised.
    Forget();
    DebugDrawPlane({{1, 0, 0}, 2}, 0);
    EXPECT_EQ(At(Batches()[0][0]), C3DVector(2, 0, 0) - C3DVector(0, -20, 0) + C3DVector(0, 0, -20));
}

TEST_F(DebugDrawTest, RectangleLoopAndFan)
{
    DebugDrawRectangle(CViewport(10, 20, 30, 40), 0.5f, 0);
    auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // A loop is drawn as a strip back to (left, top).
    const std::vector<C3DVector> loop = {{10, 20, 0.5f}, {10, 40, 0.5f}, {30, 40, 0.5f}, {30, 20, 0.5f},
                                         {10, 20, 0.5f}};
    ASSERT_EQ(batches[0].size(), loop.size());
    for (size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(At(batches[0][i]), loop[i]) << i;
    EXPECT_EQ(batches[0][1].texCoords[0][1], 1.0f);
    EXPECT_EQ(batches[0][2].texCoords[0][0], 1.0f);
    Forget();
    DebugDrawRectangle(CViewport(10, 20, 30, 40), 0.0f, 1);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 6 0 2"}));
}

TEST_F(DebugDrawTest, AxesRestoreTheStates)
{
    CDisplay::EnableConstantColor(true);
    const int entry = CDisplay::States().constantColor.CurrentEntry();
    DebugDrawAxes(20.0f);
    EXPECT_TRUE(CDisplay::States().constantColor.Current().enable);
    EXPECT_EQ(CDisplay::States().constantColor.CurrentEntry(), entry);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 3u);
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batches[i][0].diffuse, colours[i]) << i;
        EXPECT_EQ(batches[i][1].position[i], 20.0f) << i;
    }
}

TEST_F(DebugDrawTest, ListsNormalsTrianglesAndFrustum)
{
    const C3DVector points[2] = {{0, 0, 0}, {1, 1, 1}};
    const C3DVector vectors[2] = {{0, 1, 0}, {1, 0, 0}};
    DebugDrawNormals(points, vectors, 3.0f);
    EXPECT_EQ(At(Batches()[0][3]), C3DVector(4, 1, 1));

    // Whole triangles only, none naming a vertex that is not there.
    Forget();
    const C3DVector vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 7, 1, 2};
    DebugDrawTriangles(vertices, indices);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 4 0 1"}));

    // The view volume: lines between the near window and the far rectangle.
    Forget();
    CCamera camera;
    DebugDrawFrustum(camera, 0.0f, 0);
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 2 0 12"}));
    const auto lines = Batches()[0];
    const float scale = camera.FarDistance() / camera.NearDistance();
    EXPECT_EQ(At(lines[0]), C3DVector(camera.NearLeft(), camera.NearTop(), camera.NearDistance()));
    EXPECT_NEAR(At(lines[2]).x, camera.NearLeft() * scale, 1e-2f);
    EXPECT_EQ(At(lines[2]).z, camera.FarDistance());
    Forget();
    DebugDrawFrustum(camera, 100.0f, 1);
    // Six quads, two triangles each, in batches of the 32-vertex buffer.
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawPrimitive), (Texts{"DrawPrimitive 4 0 10", "DrawPrimitive 4 0 2"}));
}

}  // namespace
