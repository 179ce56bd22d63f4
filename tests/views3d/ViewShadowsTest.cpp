/*
 * Tests the geometry behind mirrors and projected shadows, and then the drawing of shadows onto a
 * scene. The first tests check free functions with worked numbers: reflecting points and frames,
 * placing a sphere against a mirror, sizing the shadow camera's view, light intensity and
 * outcodes. The fixture at the end loads grid floors from memory, aims a shadow camera at them and
 * has CShadowReceivers project onto the scene's main group. A recording device stands in for the
 * display, so the tests can count draws and read back the vertices. In this space y points down,
 * which is why a camera above the floor has a negative y.
 */
#include "views3d/ViewShadows.h"

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/SyntheticScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
    // A plane {a, b, c, d} holds the points where ax + by + cz + d = 0, so {1, 0, 0, -5} is x = 5.
    // The second plane lies off the origin so that the translation part of the matrix is tested
    // too.
    for (const CVector4& plane : {CVector4{0, 1, 0, 0}, CVector4{1, 0, 0, -5}}) {
        const CMatrix4 twice = ReflectionMatrix(plane) * ReflectionMatrix(plane);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(twice(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
    }
    // The point is 2 beyond x = 5 and lands 2 before it: 7 - 2 * (7 - 5) = 3.
    ExpectNear(ReflectionMatrix({1, 0, 0, -5}).TransformPoint({7, 3, 1}), {3, 3, 1});
    ExpectNear(ReflectionMatrix({0, 1, 0, 0}).TransformPoint({7, 3, 1}), {7, -3, 1});
}

TEST(ViewShadowsTest, AReflectedFrameStaysOrthonormalAndFacesTheMirroredWay)
{
    // The axis (1, 2, 3) has length sqrt(14) and is scaled to unit length. A tilted axis keeps the
    // frame from lining up with the mirror, where mistakes in single components could cancel out.
    CFrame node(CFrame::Root(), {7, -2, 4}, CQuaternion::FromAxisAngle(C3DVector(1, 2, 3) * (1 / std::sqrt(14.0f)), 0.7f), 1.0f);
    // Taken before ReflectFrame, which changes the node in place.
    const CQuaternion before = node.WorldRotation();
    const CVector4 plane{1, 0, 0, -5};
    ReflectFrame(plane, node);
    ExpectNear(node.WorldPosition(), {3, -2, 4});
    const CQuaternion after = node.WorldRotation();
    const C3DVector x = after.Rotate({1, 0, 0}), y = after.Rotate({0, 1, 0}), z = after.Rotate({0, 0, 1});
    EXPECT_NEAR(x.LengthSquared(), 1.0f, 1e-5f);
    EXPECT_NEAR(C3DVector::Dot(x, y), 0.0f, 1e-5f);
    EXPECT_NEAR(C3DVector::Dot(y, z), 0.0f, 1e-5f);
    // A mirror reverses handedness, which a rotation cannot express, so the three axes cannot all
    // be mirrored. Forward must be the exact mirror image, x negated for a plane facing along x,
    // and up must follow it closely; the sideways axis is left to fall where orthogonality puts
    // it.
    const C3DVector forward = before.Rotate({0, 0, 1});
    ExpectNear(z, {-forward.x, forward.y, forward.z});
    // Up is -y, since y points down.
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
    // With t the signed distance of the centre from the plane and radius 2: z = 7 gives t = -3,
    // wholly behind; z = 9 gives t = -1, cut by the plane; z = 12 gives t = 2, just touching and
    // counted as in front.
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
    // The angle is 2 * atan(radius / distance). Here the centre is 10 away with radius 10, so 2 *
    // atan(1) is a right angle; below it is 20 away with radius 1, giving atan(1 / 20).
    EXPECT_NEAR(ShadowFieldOfView(camera, {0, 5, 0}, 10.0f), kPi / 2, 1e-6f);
    EXPECT_NEAR(ShadowFieldOfView(camera, {0, -5, 20}, 1.0f), 2 * std::atan(0.05f), 1e-6f);
}

TEST(ViewShadowsTest, IntensityByTheKindOfLight)
{
    CLight light;
    light.diffuse = CColor(1, 1, 1, 1);
    light.node.SetPosition(CFrame::Root(), {0, 0, 0});
    const C3DVector ahead{0, 0, 10};
    // A point 10 from the light whose direction makes an angle of cosine k with the light's +z
    // axis. The fixed distance leaves the plain intensity the same for each row, so only the cone
    // changes the share.
    const auto off = [](float k) { return C3DVector(10 * std::sqrt(1 - k * k), 0, 10 * k); };
    struct Case {
        const char* what;
        uint32_t kind;
        C3DVector at;
        float share;  // of the light's plain intensity at that distance
    };
    // In range mode the share rises linearly from coneCos to attenuation2 and stops at 1: k = 0.7
    // gives (0.7 - 0.5) / (0.9 - 0.5) = 0.5. Without it the share is k to the power coneExponent,
    // 0.8 to the fourth, and zero outside the cone. A point light ignores the angle, and a
    // directional light gives nothing here.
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
        // The expected value is built on the light's own intensity at distance 10, so this test
        // does not depend on the falloff formula.
        const float plain = CLight::ShadowIntensity(light, 10.0f);
        EXPECT_NEAR(ShadowIntensityAt(light, c.at), plain * c.share, 1e-4f) << c.what;
    }
    struct Byte {
        float intensity;
        int32_t value;
    };
    // Scaled by 255 with the fraction dropped, 0.5 giving 127.5 and then 127, and held within 0 to
    // 255. NaN has to be caught explicitly, as converting it to an integer is undefined in C++.
    for (const Byte& b : {Byte{-1.0f, 0}, Byte{0.5f, 127}, Byte{1.0f, 255}, Byte{3.0f, 255}, Byte{NAN, 0}})
        EXPECT_EQ(ShadowIntensityByte(b.intensity), b.value) << b.intensity;
}

// Points in the shadow camera's own space (60 degrees, near 1, far
// 1,000,000: the window spans about -0.58 to 0.58 at depth 1), each one
// put at every position of a run of points, so that both forms work it in
// whole vectors and in the points left over.
TEST(ViewShadowsTest, OutcodesOfPointsInTheShadowCamerasSpace)
{
    CCamera camera;
    SetUpShadowCamera(camera);
    // Left at its default, so that the points are taken as already being in the camera's space.
    const CRelativeTransform inPlace;
    constexpr uint32_t kL = CCamera::kOutLeft, kR = CCamera::kOutRight, kT = CCamera::kOutTop,
                       kB = CCamera::kOutBottom, kN = CCamera::kOutNear, kF = CCamera::kOutFar;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        C3DVector p;
        uint32_t code;
    };
    // The window grows with depth: at 10 it reaches about 5.77 either way, so 6 is just outside,
    // and at 2,000,000 about 1,155,000, so 3,000,000 is outside. Behind the camera the bounds swap
    // over and a point on the axis fails both sides of a pair, but just left and above are
    // reported. Comparisons with NaN are false, so a NaN coordinate sets no bit.
    const Case cases[] = {
        {"inside", {0, 0, 10}, 0},
        {"nearer than near", {0, 0, 0.5f}, kN},
        {"beyond far", {0, 0, 2e6f}, kF},
        {"left", {-6, 0, 10}, kL},
        {"right", {6, 0, 10}, kR},
        {"above", {0, -6, 10}, kT},
        {"below", {0, 6, 10}, kB},
        {"left and above", {-6, -6, 10}, kL | kT},
        {"beyond far, right and below", {3e6f, 3e6f, 2e6f}, kF | kR | kB},
        {"behind: left and above only", {0, 0, -10}, kN | kL | kT},
        {"far behind", {0, 0, -1e30f}, kN | kL | kT},
        {"far ahead", {0, 0, 1e30f}, kF},
        {"at infinity: no side", {0, 0, kInf}, kF},
        {"not a number", {NAN, 0, 10}, 0},
    };
    struct Form {
        const char* name;
        uint32_t (*outcodes)(const CCamera&, const CRelativeTransform&, std::span<const C3DVector>, uint32_t*);
    };
    // Both forms have to give identical codes, so they run through the same table.
    const Form forms[] = {{"best", &ShadowOutcodes}, {"baseline", &ShadowOutcodesBaseline}};
    for (const Form& form : forms)
        for (const Case& c : cases)
            for (size_t at = 0; at < 19; ++at) {
                // The run has the tested point at index at and zero to two ordinary points after
                // it: at = 4 makes 6 points, at = 18 makes 19. The filler (0, 0, 10) is inside the
                // view and has code 0.
                std::vector<C3DVector> points(at + 1 + at % 3, C3DVector(0, 0, 10));
                points[at] = c.p;
                // Filled with a value no row expects, so a code left unwritten shows up.
                std::vector<uint32_t> codes(points.size(), 0xDEAD);
                // The return value is the AND of the codes. It equals the tested point's code only
                // when that point stands alone, at at = 0; otherwise a filler's 0 clears it.
                const uint32_t shared = points.size() == 1 ? c.code : 0u;
                EXPECT_EQ(form.outcodes(camera, inPlace, points, codes.data()), shared) << form.name << c.what << at;
                for (size_t i = 0; i < points.size(); ++i)
                    ASSERT_EQ(codes[i], i == at ? c.code : 0u) << form.name << ", " << c.what << " at " << at;
            }
}

TEST(ViewShadowsTest, TheOutcodesAndIsWhatEveryPointShares)
{
    CCamera camera;
    SetUpShadowCamera(camera);
    // Placed 100 along the camera's x axis: every point left of the window.
    CRelativeTransform placement;
    // The points have x from 0 to 20, so they end up between -100 and -80, while at depth 20 the
    // window reaches only about 11.5 to the left.
    placement.translation = {-100, 0, 0};
    std::vector<C3DVector> points;
    // Odd points are also far above the window. The AND must drop that bit, because the even
    // points lack it, while the code of point 1 keeps it. Twenty-one points again leave some over
    // after whole vectors.
    for (int i = 0; i < 21; ++i)
        points.push_back({float(i), float(i % 2 ? -200 : 0), 20});
    std::vector<uint32_t> codes(points.size());
    EXPECT_EQ(ShadowOutcodes(camera, placement, points, codes.data()), uint32_t(CCamera::kOutLeft));
    EXPECT_EQ(ShadowOutcodesBaseline(camera, placement, points, codes.data()), uint32_t(CCamera::kOutLeft));
    EXPECT_EQ(codes[1], uint32_t(CCamera::kOutLeft | CCamera::kOutTop));
}

// A floor of 2 x 2 cells (8 triangles facing up) and a shadow camera 100
// above it looking down.
class ShadowReceiversTest : public ::testing::Test {
protected:
    // The display needs its device attached and a scene begun before drawing. The floor covers 0
    // to 20 in x and z, so the camera stands over its middle, and a turn of -90 degrees about x
    // points its +z axis along +y, down at the floor.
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
        // The scene is ended while the device is still attached, and the device is detached before
        // m_device, which the display points to, is destroyed.
        CDisplay::EndScene();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    // Sets position and rotation relative to the root, so each call replaces the earlier placing
    // instead of adding to it.
    void Place(const C3DVector& at, float turnAboutX)
    {
        m_camera.Node().SetPosition(CFrame::Root(), at);
        m_camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({1, 0, 0}, turnAboutX));
    }
    // A floor of size x size cells of side 10, from (0, 0, 0).
    void LoadGrid(C3DScene& scene, int size)
    {
        // The size is part of the name, which keeps files of different grids apart in the shared
        // loader.
        const std::string name = "Grid" + std::to_string(size);
        CSceneDatabase db;
        db.meshes[name] = BuildGridMesh(name, size, size);
        db.hierarchy[name] = BuildNode(name, "", {}, name);
        m_files.Add(name + ".db", db.SaveToBytes());
        scene.Load(name + ".db", &m_files);
    }
    // Returns the number of faces drawn. Clearing the recorded calls first makes the draw counts
    // of a test cover this projection alone.
    size_t Project(int32_t intensity = 128)
    {
        m_device.ClearCalls();
        return m_receivers.ProjectOnGroup(m_camera, m_scene.mainGroup, intensity);
    }

    // Declared before the scene and receivers, so the device and the loader are destroyed after
    // them.
    CRecordingDevice m_device;
    CMemoryLoader m_files;
    C3DScene m_scene;
    CCamera m_camera;
    CShadowReceivers m_receivers;
};

TEST_F(ShadowReceiversTest, EveryFaceTurnedToTheLightAndSeenByItIsDrawnOnce)
{
    // 2 x 2 cells of two triangles each, sent together in one draw.
    EXPECT_EQ(Project(), 8u);
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 1u);
}

// Each drawn corner is the receiver's vertex, face by face, with the
// intensity as the packed grey (a, a, a, a), or with the display's constant
// colour while one is set, as every vertex the display draws.
TEST_F(ShadowReceiversTest, TheCornersAreTheFacesVerticesInTheGreyOfTheIntensity)
{
    struct Case {
        int32_t intensity;
        bool constant;
        uint32_t diffuse;
    };
    // The intensity is held to 0 to 255 and repeated in the four bytes: 128 is 0x80, 300 becomes
    // 0xFF and -5 becomes 0. The constant colour (0.2, 0.4, 0.6, 1) times 255 is 51, 102, 153,
    // 255, or 0xFF336699, and it replaces the grey entirely.
    const Case cases[] = {
        {128, false, 0x80808080}, {300, false, 0xFFFFFFFF}, {-5, false, 0}, {128, true, 0xFF336699},
    };
    const CMesh& mesh = *m_scene.mainGroup.objects.front().mesh;
    // Has to be on before the projection, or there are no vertices to read back.
    m_device.SetKeepDrawnVertices(true);
    for (const Case& c : cases) {
        // Pushed and popped around each row so that the constant colour does not carry over into
        // the next.
        CDisplay::PushStates(false);
        CDisplay::EnableConstantColor(c.constant);
        CDisplay::SetConstantColor(CColor(0.2f, 0.4f, 0.6f, 1.0f));
        ASSERT_EQ(Project(c.intensity), 8u) << c.intensity;
        CDisplay::PopStates();
        const std::vector<uint8_t>& drawn = m_device.DrawnVertices().back();
        // The layout of one drawn vertex, 16 bytes: position, then packed colour. Eight faces of
        // three corners make the 24 checked below.
        struct SCorner {
            float x, y, z;
            uint32_t diffuse;
        };
        ASSERT_EQ(drawn.size(), 24 * sizeof(SCorner)) << c.intensity;
        for (size_t i = 0; i < 24; ++i) {
            SCorner corner;
            // Copied out because the recorded vertices are plain bytes, which must not be read
            // through a struct pointer.
            std::memcpy(&corner, drawn.data() + i * sizeof corner, sizeof corner);
            // Corner i comes from index i, so the faces keep the mesh's order and winding, and
            // positions are compared exactly.
            const C3DVector& vertex = mesh.vertices[mesh.indices[i]];
            EXPECT_EQ(C3DVector(corner.x, corner.y, corner.z), vertex) << i;
            EXPECT_EQ(corner.diffuse, c.diffuse) << c.intensity << (c.constant ? " constant" : "");
        }
    }
}

TEST_F(ShadowReceiversTest, ReceiversOutOfViewOrTurnedAwayGetNothing)
{
    struct Case {
        const char* what;
        C3DVector at;
        float turn;
    };
    // Each row fails for a different reason: the camera looks up and away; it looks up at the
    // undersides of the faces; the floor ends at x = 20 while the view from x = 500 reaches about
    // 57.7 either way; the floor is 0.5 away with the near plane at 1.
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
    C3DScene hall;
    LoadGrid(hall, 20);
    // From 1000 above, the view reaches about 577 either way, so the floor of 200 x 200 is wholly
    // inside and none of its 20 * 20 * 2 = 800 faces is left out.
    Place({100, -1000, 100}, -kPi / 2);
    // The second pass repeats the projection with the receivers' buffers already in use.
    for (int pass = 0; pass < 2; ++pass) {
        m_device.ClearCalls();
        EXPECT_EQ(m_receivers.ProjectOnGroup(m_camera, hall.mainGroup, 128), 800u);
        const std::vector<std::string> draws = m_device.CallTexts(EDeviceCall::DrawPrimitive);
        ASSERT_EQ(draws.size(), 1u) << pass;
        EXPECT_NE(draws[0].find(" 800"), std::string::npos) << draws[0];
    }
}

// A floor of 40 x 40 cells of side 10 seen straight down from 100 above
// (150, 150): the camera takes in 57.7 either side, so cells 9 to 20 each
// way have a corner inside; the faces of every other cell have all three
// corners beyond one same side.
TEST_F(ShadowReceiversTest, OnlyFacesWithACornerOnTheInnerSideOfEveryPlaneAreDrawn)
{
    C3DScene hall;
    LoadGrid(hall, 40);
    CMesh& mesh = *hall.mainGroup.objects.front().mesh;
    // An untouched copy, from which each row restores the mesh before spoiling one index.
    const std::vector<uint16_t> indices = mesh.indices;
    const uint16_t pastTheEnd = uint16_t(mesh.vertices.size());
    // Numbers of the first faces of cells (15, 15) and (30, 30), with two faces to a cell. The
    // first cell begins at 150, right under the camera; the second begins at 300, far beyond the
    // view's edge near 208. Three times a face number is the position of its first index.
    const size_t cellInside = 2 * (15 * 40 + 15), cellOutside = 2 * (30 * 40 + 30);
    struct Case {
        const char* what;
        size_t corner;  // set past the vertices, or none
        size_t drawn;
    };
    // Twelve cells each way with two faces each make 288. A bad index costs exactly its own face,
    // 287, if that face would have been drawn, and changes nothing if it lies outside the view.
    // The last row puts the bad index at the very end of the index array.
    const Case cases[] = {
        {"every index good", SIZE_MAX, 2 * 12 * 12},
        {"an index past the vertices, inside", 3 * cellInside + 1, 2 * 12 * 12 - 1},
        {"an index past the vertices, outside", 3 * cellOutside + 2, 2 * 12 * 12},
        {"the last index past the vertices", indices.size() - 1, 2 * 12 * 12},
    };
    Place({150, -100, 150}, -kPi / 2);
    for (const Case& c : cases) {
        mesh.indices = indices;
        if (c.corner != SIZE_MAX)
            mesh.indices[c.corner] = pastTheEnd;
        m_device.ClearCalls();
        EXPECT_EQ(m_receivers.ProjectOnGroup(m_camera, hall.mainGroup, 128), c.drawn) << c.what;
        EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 1u) << c.what;
    }
}

TEST_F(ShadowReceiversTest, TheOutcodeBufferIsOnlyResized)
{
    Project();
    // Read after the first projection, which sizes the buffer for this floor; repeating the same
    // work must not make it grow.
    const size_t capacity = m_receivers.OutcodeCapacity();
    for (int i = 0; i < 3; ++i)
        Project();
    EXPECT_EQ(m_receivers.OutcodeCapacity(), capacity);
}

}  // namespace
