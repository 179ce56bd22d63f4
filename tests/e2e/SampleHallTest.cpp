// The sample's hall model through the engine's 3D code paths: a walk over
// its floor, the software vertex pipeline from its camera, the floor lit in
// software against the fixed pipeline's arithmetic, and the hall drawn
// through the render queue on the game's device.
#include "engine3d/3DScene.h"
#include "engine3d/DebugDraw.h"
#include "engine3d/NodeMatrix.h"
#include "engine3d/NavMesh.h"
#include "engine3d/RenderQueue.h"
#include "engine3d/VertexPipeline.h"
#include "files/BFLoader.h"
#include "framework/DeviceState.h"
#include "framework/Display.h"
#include "framework/Vector4.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/e2e/SampleHall.h"
#include "tests/support/FixedPipelineReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using namespace e2e;

// The installed sample game, started once, and its hall read through the
// archive.
class SampleHallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_game = std::make_unique<CIntactSampleGame>(CSampleGame::Mode::kInstalled);
        if (!s_game->HasData() || !s_game->Start())
            return;
        CBFLoader loader(s_game->Core()->GetFileManager(), "db\\");
        s_scene = std::make_unique<C3DScene>();
        s_scene->Load("Hall.db", &loader);
    }
    static void TearDownTestSuite()
    {
        s_scene.reset();
        s_game.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_scene) << (s_game ? s_game->Log() : std::string());
        ground = s_scene->FindObject("#Ground");
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(ground->mesh, nullptr);
        const C3DSceneMesh& entry = s_scene->meshes.at(ground->mesh->name);
        groundMaterials = entry.groupMaterials;
    }

    // The hall's camera set up for a screen of that size.
    static CCamera& HallCamera(int32_t width, int32_t height)
    {
        CCamera& camera = s_scene->cameras[0];
        camera.SetProjection(camera.Fov(), width, height, 4, 3);
        camera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
        camera.SetViewportOrigin(float(width) / 2, float(height) / 2);
        return camera;
    }

    static std::unique_ptr<CIntactSampleGame> s_game;
    static std::unique_ptr<C3DScene> s_scene;
    C3DObject* ground = nullptr;
    std::vector<const CMaterial*> groundMaterials;
};

std::unique_ptr<CIntactSampleGame> SampleHallTest::s_game;
std::unique_ptr<C3DScene> SampleHallTest::s_scene;

// The floor is an L: the quad x, z in 10..20 is missing. A walk between its
// two arms goes round the corner, every point on the floor.
TEST_F(SampleHallTest, AWalkOverTheFloorGoesRoundTheMissingCorner)
{
    std::vector<C3DVector> world;
    for (const C3DVector& p : ground->mesh->vertices)
        world.push_back(ground->frame.WorldRotation().Rotate(p * ground->frame.WorldScale()) +
                        ground->frame.WorldPosition());
    const CPipelineMesh view = ground->mesh->PipelineView();
    CNavMesh nav;
    ASSERT_TRUE(nav.SetGround(world, view.indices));
    EXPECT_EQ(nav.TriangleCount(), 6u);
    // Off the floor: the missing corner.
    EXPECT_GT((nav.LocatePoint({15, 0, 15}).point - C3DVector(15, 0, 15)).Length(), 4.0f);

    const C3DVector start(17, 0, 3), goal(3, 0, 17);
    const CNavPath path = nav.FindPath(start, goal);
    ASSERT_GE(path.points.size(), 2u);
    EXPECT_EQ(path.goalOffGround, 0);
    EXPECT_LT((path.points.front() - start).Length(), 1e-3f);
    EXPECT_LT((path.points.back() - goal).Length(), 1e-3f);
    // Every leg stays on the floor: its middle is on a triangle, and none
    // cuts through the missing corner.
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        const C3DVector& a = path.points[i];
        const C3DVector& b = path.points[i + 1];
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const C3DVector p = a + (b - a) * t;
            EXPECT_LT((nav.LocatePoint(p).point - p).Length(), 1e-2f) << "leg " << i;
            EXPECT_FALSE(p.x > 10.01f && p.z > 10.01f) << "leg " << i;
        }
    }
}

// The floor and the chest through transform, classification, culling and
// projection from "houHall", as the camera itself projects them.
TEST_F(SampleHallTest, TheSoftwarePipelineSeesTheFloorFromTheHallCamera)
{
    ASSERT_FALSE(s_scene->cameras.empty());
    CCamera& camera = HallCamera(640, 480);
    ASSERT_EQ(camera.Name(), "houHall");
    const CFrame& eye = camera.Node();

    const CPipelineMesh floor = ground->mesh->PipelineView(groundMaterials);
    ASSERT_TRUE(floor.IsConsistent());
    CVertexPipeline pipeline(2048, 2048, 8);
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
    pipeline.TransformVertices(camera, ground->frame, floor, flags);
    EXPECT_EQ(pipeline.VisibleMeshes(), 1u);
    for (size_t t = 0; t < floor.TriangleCount(); ++t)
        EXPECT_NE(pipeline.TriangleFlag(t), CVertexPipeline::kTriangleHidden) << t;
    for (size_t v = 0; v < floor.VertexCount(); ++v) {
        const C3DVector world = ground->frame.WorldPosition() + floor.positions[v];
        const C3DVector inCamera = eye.WorldRotation().InverseRotate(world - eye.WorldPosition());
        const C3DVector screen = camera.ProjectToScreen(inCamera);
        EXPECT_NEAR(pipeline.Screen(v).x, screen.x, 1e-2f) << v;
        EXPECT_NEAR(pipeline.Screen(v).y, screen.y, 1e-2f) << v;
        EXPECT_NEAR(pipeline.Screen(v).rhw, 1.0f / inCamera.z, 1e-6f) << v;
    }
    // The point the camera looks at, (5, 0, 5), is the middle of the screen.
    const C3DVector target = eye.WorldRotation().InverseRotate(C3DVector(5, 0, 5) - eye.WorldPosition());
    EXPECT_NEAR(camera.ProjectToScreen(target).x, 320.0f, 1e-2f);

    // The chest seen from above and from the side of the camera: its three
    // faces turned away are culled.
    C3DObject* chest = s_scene->FindObject("Chest");
    ASSERT_NE(chest, nullptr);
    const CPipelineMesh box = chest->mesh->PipelineView(s_scene->meshes.at(chest->mesh->name).groupMaterials);
    flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
    pipeline.TransformVertices(camera, chest->frame, box, flags);
    size_t hidden = 0;
    for (size_t t = 0; t < box.TriangleCount(); ++t)
        hidden += pipeline.TriangleFlag(t) == CVertexPipeline::kTriangleHidden;
    EXPECT_EQ(hidden, 6u);
    EXPECT_EQ(pipeline.VisibleMeshes(), 2u);
}

// The floor under one directional light, lit by the software pipeline and
// by the fixed pipeline's reference arithmetic from the same world
// direction: the colours agree within 2/255.
TEST_F(SampleHallTest, TheFloorLitInSoftwareAgreesWithTheFixedPipeline)
{
    ASSERT_FALSE(s_scene->cameras.empty());
    const CCamera& camera = HallCamera(640, 480);
    const CPipelineMesh floor = ground->mesh->PipelineView(groundMaterials);
    ASSERT_EQ(floor.renderVertexCount, floor.renderNormals.size());
    ASSERT_FALSE(floor.groupMaterials.empty());
    const CMaterial* material = floor.groupMaterials[0];
    ASSERT_NE(material, nullptr);

    CLight sun;
    sun.kind = CLight::kDirectional;
    sun.diffuse = {0.9f, 0.7f, 0.5f, 1.0f};
    // The light travels along its node's +z: here down onto the floor, slanted.
    sun.node.SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle(C3DVector(1, 0, 0.3f).Normalized(), -1.1f));
    const C3DVector travel = sun.node.WorldRotation().Rotate({0, 0, 1});

    CVertexPipeline pipeline(2048, 2048, 8);
    pipeline.AddLight(sun);
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
    pipeline.TransformVertices(camera, ground->frame, floor, flags);
    flags = pipeline.LightMesh(camera, ground->frame, floor, flags | CVertexPipeline::kLight);
    ASSERT_TRUE(flags & CVertexPipeline::kDiffuseColours);
    const uint32_t* lit = pipeline.CurrentDiffuse();

    CDeviceState state;
    state.transforms[D3DTS_WORLD] = CDeviceState::kIdentity;
    state.transforms[D3DTS_VIEW] = CDeviceState::kIdentity;
    state.lightEnabled[0] = true;
    state.lights[0].type = D3DLIGHT_DIRECTIONAL;
    state.lights[0].diffuse = sun.diffuse;
    state.lights[0].direction[0] = travel.x;
    state.lights[0].direction[1] = travel.y;
    state.lights[0].direction[2] = travel.z;
    state.material.diffuse = material->diffuse;
    state.material.ambient = material->ambient;
    state.material.emissive = material->emissive;
    for (size_t c = 0; c < floor.renderVertexCount; ++c) {
        const C3DVector& p = floor.positions[floor.renderPositions[c]];
        const C3DVector& n = floor.renderNormals[c];
        const FixedPipelineReference::SLitVertex expected =
            FixedPipelineReference::Light(state, {p.x, p.y, p.z}, {n.x, n.y, n.z});
        // The fixed pipeline takes alpha from the material; compare the colour.
        const uint32_t reference = expected.diffuse.ToARGB() | 0xFF000000u;
        EXPECT_LE(FixedPipelineReference::ColorDistance(lit[c] | 0xFF000000u, reference), 2)
            << c << std::hex << " " << lit[c] << " " << reference;
        EXPECT_GT(lit[c] & 0xFF0000u, 0x400000u) << c;  // lit, not black
    }
}

// The hall from "houHall" through the render queue with its lamp, on the
// game's device: the floor under the lamp takes the lamp's colour, the chest
// shows its wood, and where the L's corner is missing and no mirror stands
// the clear colour stays;
// with debug drawing on, the collision trees' leaf boxes show over it.
TEST_F(SampleHallTest, TheHallDrawsThroughTheRenderQueue)
{
    const int32_t width = s_game->Core()->GetScreenWidth(), height = s_game->Core()->GetScreenHeight();
    ASSERT_FALSE(s_scene->cameras.empty());
    const CCamera& camera = HallCamera(width, height);
    // The lamp; the other light only casts the characters' shadows.
    const CLight* lamp = nullptr;
    for (const CLight& light : s_scene->lights)
        if (light.name == "Lamp")
            lamp = &light;
    ASSERT_NE(lamp, nullptr);

    constexpr uint32_t kClear = 0xFF203040;
    CRenderQueue queue;
    queue.SetScene(s_scene.get());
    CDisplay::BeginScene();
    CDisplay::Clear(0x3, &kClear, 1.0f, 0);
    CDisplay::PushStates(true);
    queue.SetCamera(camera);
    queue.AddLight(*lamp);
    queue.Clear();
    queue.QueueVisibleObjects(s_scene->mainGroup, false);
    queue.Flush();
    queue.ClearLights();
    // Debug drawing on: the leaf boxes of the collision trees in red over it,
    // through the same camera.
    s_scene->BuildCollisionMeshes({});
    CDisplay::PushStates(false);
    CDisplay::SetLighting(false);
    CDisplay::SetDepthTest(0);
    CDisplay::EnableConstantColor(false);
    CDisplay::SetTexture(0, nullptr);
    const uint32_t red = 0xFFFF0000;
    CDisplay::Color(&red);
    for (const C3DObject& object : s_scene->collisionGroup.objects) {
        if (!object.collision)
            continue;
        CDisplay::SetTransform(0, NodeWorldMatrix(object.frame));
        std::vector<const CCollisionNode*> pending{object.collision->collisionRoot.get()};
        while (!pending.empty()) {
            const CCollisionNode* node = pending.back();
            pending.pop_back();
            if (!node)
                continue;
            if (node->IsLeaf())
                DebugDrawAxisBox(node->box, 0);
            else
                pending.insert(pending.end(), {node->left.get(), node->right.get()});
        }
    }
    CDisplay::PopStates();
    CDisplay::PopStates();
    CDisplay::EndScene();
    CDisplay::Present();

    int32_t shownWidth = 0, shownHeight = 0;
    const std::vector<uint32_t> picture = s_game->ReadPresentedPicture(shownWidth, shownHeight);
    ASSERT_EQ(shownWidth, width);
    ASSERT_EQ(shownHeight, height);
    const CFrame& eye = camera.Node();
    const auto pixel = [&](const C3DVector& world) {
        const C3DVector screen = camera.ProjectToScreen(eye.WorldRotation().InverseRotate(world - eye.WorldPosition()));
        return picture[size_t(screen.y) * size_t(width) + size_t(screen.x)] & 0xFFFFFFu;
    };
    // Next to the floor's vertex straight under the lamp (10, -8, 10) the floor
    // faces it: its full colour (a few pixels off the leaf boxes' red edges).
    EXPECT_TRUE(NearColour(pixel({10.2f, 0, 9.8f}), 0xFFF0D0, 6)) << std::hex << pixel({10.2f, 0, 9.8f});
    // Farther away the floor is lit less, but lit.
    const uint32_t far = pixel({2, 0, 2});
    EXPECT_LT(far & 0xFF0000u, 0xF00000u) << std::hex << far;
    EXPECT_GT(far & 0xFF0000u, 0x200000u) << std::hex << far;
    // The missing corner of the L, beside the mirror that stands over its
    // far part (drawn here like any object of the model).
    EXPECT_EQ(pixel({11.5f, 0, 17}), kClear & 0xFFFFFFu);
    EXPECT_NE(pixel({16, 0, 16}), kClear & 0xFFFFFFu);
    // The chest's top: wood, red above green above blue.
    const uint32_t wood = pixel({13, -2, 3});
    EXPECT_NE(wood, kClear & 0xFFFFFFu);
    EXPECT_GT((wood >> 16) & 0xFF, (wood >> 8) & 0xFF) << std::hex << wood;
    EXPECT_GT((wood >> 8) & 0xFF, wood & 0xFF) << std::hex << wood;
    // The floor's leaf boxes run along its outer edge x = 0.
    const auto redNear = [&](const C3DVector& world) {
        const C3DVector screen = camera.ProjectToScreen(eye.WorldRotation().InverseRotate(world - eye.WorldPosition()));
        int found = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint32_t c = picture[size_t(int(screen.y) + dy) * size_t(width) + size_t(int(screen.x) + dx)];
                found += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
            }
        return found > 0;
    };
    EXPECT_TRUE(redNear({0, 0, 5}));
    EXPECT_TRUE(redNear({5, 0, 0}));
    EXPECT_TRUE(s_game->ErrorLines().empty()) << Joined(s_game->ErrorLines());
}

}  // namespace

namespace {

// The hall in the running game, its presented picture read back.
class SampleHallEffectsTest : public SampleHallOnAHandClock {
protected:
    // The presented pixels where the hall's camera sees the floor points.
    std::vector<uint32_t> FloorPixels(std::initializer_list<C3DVector> points) const
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        std::vector<uint32_t> pixels;
        for (const C3DVector& point : points) {
            const C3DVector at = OnScreen(point);
            const int32_t x = int32_t(at.x), y = int32_t(at.y);
            const bool inside = x >= 0 && y >= 0 && x < width && y < height;
            EXPECT_TRUE(inside) << point.x << " " << point.z << " at " << x << "," << y;
            pixels.push_back(inside ? picture[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF : 0);
        }
        return pixels;
    }
    static int32_t Red(uint32_t pixel) { return int32_t((pixel >> 16) & 0xFF); }
};

}  // namespace

// Hero at the door throws his shadow from the hall's shadow light along the
// floor: darker there than the same spot once he casts none, the floor
// beside it untouched, and none where the mask is opaque (though it falls
// there once the mask is set aside).
TEST_F(SampleHallEffectsTest, HeroCastsHisShadowOnTheFloorOutsideTheMask)
{
    const auto [view, hero] = EnterHall();
    ASSERT_NE(view, nullptr) << m_game.Log();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(view->shadowLights.size(), 1u);
    EXPECT_TRUE(view->hasShadowMask);
    EXPECT_LT((hero->GetPosition() - kSampleHallDoor).Length(), 0.01f);
    // Along the line from the light through Hero's feet: on the mask's
    // clear half, then under its opaque half; and off that line.
    const C3DVector shadowed(9, 0, 5), masked(2, 0, 5), beside(9, 0, 13);
    ASSERT_GT(OnScreen(shadowed).x, float(m_core->GetScreenWidth()) / 2);
    ASSERT_LT(OnScreen(masked).x, float(m_core->GetScreenWidth()) / 2);
    RunPasses(2);
    const std::vector<uint32_t> with = FloorPixels({shadowed, masked, beside});
    hero->castsShadow = 0;
    RunPasses(2);
    const std::vector<uint32_t> without = FloorPixels({shadowed, masked, beside});
    hero->castsShadow = 1;
    RunPasses(2);
    const std::vector<uint32_t> again = FloorPixels({shadowed, masked, beside});
    // Without the mask the shadow reaches the masked spot too.
    view->hasShadowMask = false;
    RunPasses(2);
    const std::vector<uint32_t> unmasked = FloorPixels({shadowed, masked, beside});
    view->hasShadowMask = true;

    for (const std::vector<uint32_t>* picture : {&with, &without, &again, &unmasked})
        ASSERT_EQ(picture->size(), 3u);
    EXPECT_LT(Red(unmasked[1]), Red(without[1]) / 2) << std::hex << unmasked[1] << " " << without[1];
    EXPECT_TRUE(NearColour(without[0], kSampleHallPictureColour, 2)) << std::hex << without[0];
    EXPECT_LT(Red(with[0]), Red(without[0]) / 2) << std::hex << with[0] << " " << without[0];
    EXPECT_EQ(again[0], with[0]);
    EXPECT_EQ(with[1], without[1]) << "under the mask's opaque half";
    EXPECT_EQ(with[2], without[2]) << "beside the shadow";
    EXPECT_TRUE(NearColour(with[2], kSampleHallPictureColour, 2)) << std::hex << with[2];
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The mirror over the missing corner shows Hero at the door where the camera
// sees his image behind it; without the mirror nothing of him is there.
TEST_F(SampleHallEffectsTest, TheMirrorShowsHero)
{
    const auto [view, hero] = EnterHall();
    ASSERT_NE(view, nullptr) << m_game.Log();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(view->mirrorObject, nullptr);
    CVector4 plane;
    ASSERT_TRUE(view->GetMirrorPlane(plane));
    // Hero's middle and its image in the mirror's plane.
    const C3DVector middle = kSampleHallDoor + C3DVector(0, -5, 0);
    const C3DVector n(plane.x, plane.y, plane.z);
    const C3DVector image = middle - n * (2.0f * (C3DVector::Dot(n, middle) + plane.w));
    RunPasses(2);
    const int shown = HeroPixels(image);
    C3DObject* const mirror = view->mirrorObject;
    view->mirrorObject = nullptr;
    RunPasses(2);
    const int without = HeroPixels(image);
    view->mirrorObject = mirror;
    EXPECT_GT(shown, 20);
    EXPECT_EQ(without, 0);
    // The mirror stands where Hero walks no floor: his own picture is
    // elsewhere.
    EXPECT_GT(HeroPixels(kSampleHallDoor), 100);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The projector above the door throws its picture on Hero: modulated twice,
// his red stays and his green halves. Without it his colours come back.
TEST_F(SampleHallEffectsTest, TheProjectorsPictureLiesOnHero)
{
    const auto [view, hero] = EnterHall();
    ASSERT_NE(view, nullptr) << m_game.Log();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(view->projectorCamera, nullptr);
    EXPECT_EQ(view->projectorTexture.surface.width, 2);
    const auto [projected, plain] = GreenOverRedWithAndWithoutProjector(*view, kSampleHallDoor);
    ASSERT_GT(projected, 0.0);
    ASSERT_GT(plain, 0.0);
    EXPECT_NEAR(projected / plain, 0.5, 0.1) << projected << " " << plain;
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}
