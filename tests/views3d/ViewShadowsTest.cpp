#include "views3d/ViewShadows.h"

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/SyntheticScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const C3DVector& a, const C3DVector& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ViewShadowsTest, AReflectionTwiceIsTheIdentity)
{
    for (const CVector4& plane : {CVector4{0, 1, 0, 0}, CVector4{1, 0, 0, -5}}) {
        const CMatrix4 twice = ReflectionMatrix(plane) * ReflectionMatrix(plane);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(twice(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    }
    ExpectNear(ReflectionMatrix({1, 0, 0, -5}).TransformPoint({7, 3, 1}), {3, 3, 1});
    ExpectNear(ReflectionMatrix({0, 1, 0, 0}).TransformPoint({7, 3, 1}), {7, -3, 1});
}

TEST(ViewShadowsTest, AReflectedFrameStaysOrthonormalAndFacesTheMirroredWay)
{
    CFrame node(CFrame::Root(), {7, -2, 4}, CQuaternion::FromAxisAngle(C3DVector(1, 2, 3) * (1 / std::sqrt(14.0f)), 0.7f), 1.0f);
    const CQuaternion before = node.WorldRotation();
    const CVector4 plane{1, 0, 0, -5};
    ReflectFrame(plane, node);
    ExpectNear(node.WorldPosition(), {3, -2, 4});
    const CQuaternion after = node.WorldRotation();
    const C3DVector x = after.Rotate({1, 0, 0}), y = after.Rotate({0, 1, 0}), z = after.Rotate({0, 0, 1});
    EXPECT_NEAR(x.LengthSquared(), 1.0f, 1e-5f);
    EXPECT_NEAR(C3DVector::Dot(x, y), 0.0f, 1e-5f);
    EXPECT_NEAR(C3DVector::Dot(y, z), 0.0f, 1e-5f);
    const C3DVector forward = before.Rotate({0, 0, 1});
    ExpectNear(z, {-forward.x, forward.y, forward.z});
    const C3DVector up = before.Rotate({0, -1, 0});
    EXPECT_GT(C3DVector::Dot(after.Rotate({0, -1, 0}), C3DVector(-up.x, up.y, up.z)), 0.99f);
}

TEST(ViewShadowsTest, MirrorSidesOfACharactersSphere)
{
    const CVector4 plane{0, 0, 1, -10};  // z = 10, facing +z
    struct Case {
        float z;
        EMirrorSide side;
    };
    const Case cases[] = {
        {7.0f, EMirrorSide::kBehind}, {8.0f, EMirrorSide::kInFront},  // t = -r: touching from behind
        {9.0f, EMirrorSide::kAcross}, {10.0f, EMirrorSide::kAcross}, {12.0f, EMirrorSide::kInFront},
        {15.0f, EMirrorSide::kInFront},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirrorSideOf(plane, {3, 4, c.z}, 2.0f), c.side) << c.z;
}

TEST(ViewShadowsTest, TheShadowFieldOfViewTakesInTheSphere)
{
    CCamera camera;
    camera.Node().SetPosition(CFrame::Root(), {0, -5, 0});
    EXPECT_NEAR(ShadowFieldOfView(camera, {0, 5, 0}, 10.0f), kPi / 2, 1e-6f);
    EXPECT_NEAR(ShadowFieldOfView(camera, {0, -5, 20}, 1.0f), 2 * std::atan(0.05f), 1e-6f);
}

TEST(ViewShadowsTest, IntensityByTheKindOfLight)
{
    CLight light;
    light.diffuse = CColor(1, 1, 1, 1);
    light.node.SetPosition(CFrame::Root(), {0, 0, 0});
    const C3DVector ahead{0, 0, 10};
    const auto off = [](float k) { return C3DVector(10 * std::sqrt(1 - k * k), 0, 10 * k); };
    struct Case {
        const char* what;
        uint32_t kind;
        C3DVector at;
        float share;  // of the light's plain intensity at that distance
    };
    const Case cases[] = {
        {"point", CLight::kPoint, off(0.2f), 1.0f},
        {"spot, range, ahead", CLight::kSpot | CLight::kRangeMode, ahead, 1.0f},
        {"spot, range, k 0.7", CLight::kSpot | CLight::kRangeMode, off(0.7f), 0.5f},
        {"spot, range, k 0.5", CLight::kSpot | CLight::kRangeMode, off(0.5f), 0.0f},
        {"spot, k 0.8", CLight::kSpot, off(0.8f), 0.8f * 0.8f * 0.8f * 0.8f},
        {"spot, outside the cone", CLight::kSpot, off(0.4f), 0.0f},
        {"directional", CLight::kDirectional, ahead, 0.0f},
    };
    for (const Case& c : cases) {
        light.kind = c.kind;
        light.coneCos = 0.5f;
        light.attenuation2 = 0.9f;
        light.coneExponent = 4.0f;
        const float plain = CLight::ShadowIntensity(light, 10.0f);
        EXPECT_NEAR(ShadowIntensityAt(light, c.at), plain * c.share, 1e-4f) << c.what;
    }
    struct Byte {
        float intensity;
        int32_t value;
    };
    for (const Byte& b : {Byte{-1.0f, 0}, Byte{0.5f, 127}, Byte{1.0f, 255}, Byte{3.0f, 255}, Byte{NAN, 0}})
        EXPECT_EQ(ShadowIntensityByte(b.intensity), b.value) << b.intensity;
}

// A floor of 2 x 2 cells (8 triangles facing up) and a shadow camera 100
// above it looking down.
class ShadowReceiversTest : public ::testing::Test {
protected:
    ShadowReceiversTest()
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 256, 256);
        CDisplay::BeginScene();
        CSceneDatabase db;
        db.meshes["Floor"] = BuildGridMesh("Floor", 2, 2);
        db.hierarchy["Floor"] = BuildNode("Floor", "", {}, "Floor");
        m_files.Add("Floor.db", db.SaveToBytes());
        m_scene.Load("Floor.db", &m_files);
        SetUpShadowCamera(m_camera);
        Place({10, -100, 10}, -kPi / 2);
    }
    ~ShadowReceiversTest() override
    {
        CDisplay::EndScene();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    void Place(const C3DVector& at, float turnAboutX)
    {
        m_camera.Node().SetPosition(CFrame::Root(), at);
        m_camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({1, 0, 0}, turnAboutX));
    }
    size_t Project(int32_t intensity = 128)
    {
        m_device.ClearCalls();
        return m_receivers.ProjectOnGroup(m_camera, m_scene.mainGroup, intensity);
    }

    CRecordingDevice m_device;
    CMemoryLoader m_files;
    C3DScene m_scene;
    CCamera m_camera;
    CShadowReceivers m_receivers;
};

TEST_F(ShadowReceiversTest, EveryFaceTurnedToTheLightAndSeenByItIsDrawnOnce)
{
    EXPECT_EQ(Project(), 8u);
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 1u);
}

TEST_F(ShadowReceiversTest, ReceiversOutOfViewOrTurnedAwayGetNothing)
{
    struct Case {
        const char* what;
        C3DVector at;
        float turn;
    };
    const Case cases[] = {
        {"looking away", {10, -100, 10}, kPi / 2},
        {"seeing the floor from below", {10, 100, 10}, kPi / 2},
        {"the floor wholly to one side", {500, -100, 10}, -kPi / 2},
        {"the floor nearer than the near plane", {10, -0.5f, 10}, -kPi / 2},
    };
    for (const Case& c : cases) {
        Place(c.at, c.turn);
        EXPECT_EQ(Project(), 0u) << c.what;
        EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u) << c.what;
    }
}

// A receiver far larger than the display's immediate batch is still one draw.
TEST_F(ShadowReceiversTest, ALargeReceiverIsOneDrawOfAllItsFaces)
{
    CSceneDatabase db;
    db.meshes["Hall"] = BuildGridMesh("Hall", 20, 20);
    db.hierarchy["Hall"] = BuildNode("Hall", "", {}, "Hall");
    m_files.Add("Hall.db", db.SaveToBytes());
    C3DScene hall;
    hall.Load("Hall.db", &m_files);
    Place({100, -1000, 100}, -kPi / 2);
    for (int pass = 0; pass < 2; ++pass) {
        m_device.ClearCalls();
        EXPECT_EQ(m_receivers.ProjectOnGroup(m_camera, hall.mainGroup, 128), 800u);
        const std::vector<std::string> draws = m_device.CallTexts(EDeviceCall::DrawPrimitive);
        ASSERT_EQ(draws.size(), 1u) << pass;
        EXPECT_NE(draws[0].find(" 800"), std::string::npos) << draws[0];
    }
}

TEST_F(ShadowReceiversTest, TheOutcodeBufferIsOnlyResized)
{
    Project();
    const size_t capacity = m_receivers.OutcodeCapacity();
    for (int i = 0; i < 3; ++i)
        Project();
    EXPECT_EQ(m_receivers.OutcodeCapacity(), capacity);
}

}  // namespace
