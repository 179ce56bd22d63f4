// The render queue on the OpenGL device: a lit textured cube and a skinned
// strip, read back from the presented picture.
#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/DebugDraw.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/RenderQueue.h"
#include "framework/Display.h"
#include "framework/DirectDrawSurface.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/WindowFixture.h"
#include "views3d/Material.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 320, kHeight = 240;
constexpr uint32_t kClear = 0xFF102030;

// Shifts of 16, 8 and 0 give red, green and blue.
int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Gives each test its own display with a 320 x 240 window and a camera centred on it. Frame draws
// and reads back one picture, and At finds the pixel where a world point should appear.
class RenderQueueGLTest : public ::testing::Test {
protected:
    // The last argument of 0 keeps a driver already chosen in the environment. It has to be set
    // before the first window starts SDL's video.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::Initialize(WindowSettings(kWidth, kHeight));
        m_camera.SetProjection(1.0f, kWidth, kHeight, 4, 3);
        // The rectangle includes its last column and row, hence the - 1.
        m_camera.SetViewportRect(CViewport(0, 0, kWidth - 1, kHeight - 1));
        m_camera.SetViewportOrigin(float(kWidth) / 2, float(kHeight) / 2);
    }
    void TearDown() override
    {
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }
    // One frame: the objects through the queue, then the picture shown.
    template <class Draw>
    std::vector<uint32_t> Frame(Draw draw)
    {
        // Drawing belongs between BeginScene and EndScene, and the picture is read only after
        // Present, because the device returns what was last presented.
        CDisplay::BeginScene();
        CDisplay::Clear(0x3, &kClear, 1.0f, 0);
        draw();
        CDisplay::EndScene();
        CDisplay::Present();
        // On any other device the cast gives null; the picture is then empty and the size checks
        // fail. Tests assert that the picture is not empty before they call At.
        auto* device = dynamic_cast<Platform::CGLRenderDevice*>(CDisplay::GetRenderDevice());
        int32_t width = 0, height = 0;
        std::vector<uint32_t> picture = device ? device->ReadPresentedPicture(&width, &height) : std::vector<uint32_t>();
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return picture;
    }
    // Takes the point into camera space by undoing the camera's position and rotation, projects it
    // and cuts the result down to a whole pixel. The point must project inside the picture, since
    // the index is used as it is.
    uint32_t At(const std::vector<uint32_t>& picture, const C3DVector& world) const
    {
        const CFrame& eye = m_camera.Node();
        const C3DVector s = m_camera.ProjectToScreen(eye.WorldRotation().InverseRotate(world - eye.WorldPosition()));
        return picture[size_t(s.y) * kWidth + size_t(s.x)];
    }

    CCamera m_camera;
};

// A cube turned to show three faces, lit by one directional light and
// textured with one colour: each face shows light x cos x texel.
TEST_F(RenderQueueGLTest, LitTexturedCube)
{
    // The bits of i choose the corner: bit 0 sets x to 1, bit 1 sets y to -1 and bit 2 sets z to
    // 1, so corner 5 is (1, 1, 1).
    std::vector<C3DVector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? -1.0f : 1.0f, i & 4 ? 1.0f : -1.0f});
    C3DSceneMesh cube;
    ASSERT_TRUE(cube.mesh.Build(BuildMeshRecord("Cube", corners,
                                                {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3},
                                                std::vector<uint8_t>(12, 0), {"Paint"}),
                                CMesh::kSceneBuild));
    Scene3D::C3DTexture texture;
    texture.surface.Create(2, 2, CPixelFormat::kX8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    {
        // The lock ends with this block, before the texture is used for drawing.
        Ondrel::CSurface::CScopedLock lock(texture.surface, Ondrel::kSurfaceLockTarget);
        Ondrel::CSurface::Fill(texture.surface, 0xFF80C040);
    }
    CMaterial paint;
    paint.SetDiffuse(1, 1, 1, 1);
    // Ambient is black here and in the light, so the picture shows the diffuse part alone.
    paint.SetAmbient(0, 0, 0, 1);
    paint.texture = &texture;
    cube.groupMaterials = {&paint};

    C3DObjectGroup group;
    const CQuaternion turn = CQuaternion::FromAxisAngle({0, 1, 0}, 0.6f) * CQuaternion::FromAxisAngle({1, 0, 0}, 0.5f);
    C3DObject& object = group.objects.emplace_back(group.root, "Cube", 0, &cube.mesh, turn, C3DVector(0, 0, 8), 1.0f);
    CLight sun;
    sun.kind = CLight::kDirectional;
    sun.diffuse = {0.9f, 0.8f, 0.7f, 1};
    sun.ambient = {0, 0, 0, 1};
    const C3DVector travel = sun.node.WorldRotation().Rotate({0, 0, 1});  // along +z, as the camera looks

    CRenderQueue queue;
    const std::vector<uint32_t> picture = Frame([&] {
        queue.SetCamera(m_camera);
        queue.AddLight(sun);
        CDisplay::PushStates(false);
        queue.EnableLights();
        queue.QueueMesh(object, cube, nullptr);
        CDisplay::PopStates();
    });
    ASSERT_FALSE(picture.empty());
    int faces = 0;
    // The cube reaches 1 from its centre, so each normal is also the centre of its face in the
    // cube's own space.
    const C3DVector normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (const C3DVector& n : normals) {
        const C3DVector world = object.frame.WorldRotation().Rotate(n);
        const C3DVector centre = object.frame.ToWorld(n);
        // The cosine between the face's normal and the direction back to the camera: 1 is face-on,
        // 0 edge-on and negative turned away.
        const float facing = -C3DVector::Dot(world, (centre - m_camera.Node().WorldPosition()).Normalized());
        if (facing < 0.2f)
            continue;  // turned away or nearly edge-on
        ++faces;
        // The light travels along +z, so a face whose normal points along -z gets the full 1 and
        // one at right angles gets 0.
        const float lit = std::max(0.0f, -C3DVector::Dot(world, travel));
        const uint32_t shown = At(picture, centre);
        const float texel[3] = {0x80, 0xC0, 0x40};
        const float light[3] = {sun.diffuse.r, sun.diffuse.g, sun.diffuse.b};
        // A fully lit face would show red as 0.9 x 128, about 115; the comparison allows four
        // levels either way.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(shown, 16 - 8 * c), std::min(1.0f, light[c] * lit) * texel[c], 4.0f)
                << "face " << n.x << " " << n.y << " " << n.z << " channel " << c;
    }
    // Without this count the loop could skip every face and still pass.
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(picture[0], kClear);
}

// Two quads along x; the second's vertices follow bone 1, raised by 2: the
// strip is drawn where the bones put it, through immediate mode.
TEST_F(RenderQueueGLTest, SkinnedStripFollowsItsBones)
{
    // Vertices 2 and 3 belong to both quads; 4 and 5 form the far edge.
    const std::vector<C3DVector> positions = {{-2, -0.5f, 0}, {-2, 0.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0},
                                              {2, 0.5f, 0},   {2, -0.5f, 0}};
    C3DSceneMesh strip;
    ASSERT_TRUE(strip.mesh.Build(BuildMeshRecord("Strip", positions, {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5},
                                                 {0, 0, 0, 0}, {"Paint"}),
                                 CMesh::kSceneBuild));
    // Without a vertex buffer the queue has to send the corners itself, in immediate mode.
    strip.mesh.vertexBuffer = CRefPtr<CVertexBuffer>();
    strip.mesh.flags |= CMesh::kSkinned;
    strip.mesh.vertexBones = {0, 0, 0, 0, 1, 1};
    strip.mesh.bindMatrices.resize(2);
    CMaterial paint;
    paint.SetDiffuse(1, 1, 1, 1);
    paint.SetEmissive(0, 0, 0, 1);
    strip.groupMaterials = {&paint};

    C3DObjectGroup group;
    group.objects.emplace_back(group.root, "Strip", 0, &strip.mesh, CQuaternion(), C3DVector(0, 0, 6), 1.0f);
    C3DObjectGroup bones;
    // The bones carry the whole world position, including z = 6. Bone 1 stands 2 higher on the
    // screen because y grows downwards.
    bones.objects.emplace_back(bones.root, "Root", 0, nullptr, CQuaternion(), C3DVector(0, 0, 6), 1.0f);
    bones.objects.emplace_back(bones.root, "Tip", 0, nullptr, CQuaternion(), C3DVector(0, -2, 6), 1.0f);

    CRenderQueue queue;
    // Immediate mode writes its corners into this buffer. It is released at the end of the test,
    // while the display still exists.
    queue.CreateVertexBuffer();
    const std::vector<uint32_t> picture = Frame([&] {
        queue.SetCamera(m_camera);
        CDisplay::PushStates(false);
        CDisplay::SetLighting(false);
        // With culling off the strip shows whichever way its triangles wind.
        CDisplay::SetCullMode(0);
        queue.QueueSkinnedMesh(group.objects[0], &bones, strip);
        CDisplay::PopStates();
    });
    ASSERT_FALSE(picture.empty());
    // Bone 0 leaves the first quad in place; bone 1 moves the far edge up by 2
    // (screen y grows downwards, world y too), so the second quad leans.
    EXPECT_NE(At(picture, {-1, 0, 6}), kClear);
    // The second quad's centre line falls from y = 0 at x = 0 to y = -2 at x = 2. At x = 1.8 it
    // covers about -2.3 to -1.3, so -2 is painted and 0 is background. Unmoved vertices would give
    // the opposite.
    EXPECT_NE(At(picture, {1.8f, -2.0f, 6}), kClear);
    EXPECT_EQ(At(picture, {1.8f, 0, 6}), kClear);
    queue.ReleaseVertexBuffer();
}

}  // namespace

namespace {

TEST_F(RenderQueueGLTest, DebugLinesShow)
{
    const std::vector<uint32_t> picture = Frame([&] {
        CRenderQueue queue;
        queue.SetCamera(m_camera);
        CDisplay::PushStates(false);
        // Lighting is off so that the lines keep exactly the red set below.
        CDisplay::SetLighting(false);
        const uint32_t red = 0xFFFF0000;
        CDisplay::Color(&red);
        DebugDrawAxisBox({{-1, -1, 5}, {1, 1, 7}}, 0);
        CDisplay::PopStates();
    });
    int reds = 0;
    // The alpha byte is masked off, so only the colour decides.
    for (uint32_t c : picture)
        reds += (c & 0xFFFFFF) == 0xFF0000;
    // A lower bound rather than an exact count, since the number of pixels depends on how the
    // lines are rasterised.
    EXPECT_GT(reds, 50);
}

}  // namespace
