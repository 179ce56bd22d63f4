// A 3D item drawn on the OpenGL device: a skinned character lit by its
// view's two strongest lights, with and without the view's fog, read back
// from the presented picture and held against colours worked out here.
#include "tests/items/CharacterFixture.h"

#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/RenderQueue.h"
#include "framework/Display.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace character_test;

namespace {

constexpr int32_t kWidth = 320, kHeight = 240;
constexpr uint32_t kClear = 0xFF102030;
// Channel difference allowed between the picture and the worked colour.
constexpr float kTolerance = 4.0f;
// The character's skin (BuildChainCharacter): diffuse only.
constexpr uint32_t kSkin = 0xFFC08040;
// Half the body's width and its height (two bones of 5).
constexpr float kHalfWidth = 1.5f, kHeightOfBody = 10.0f;

float Channel(uint32_t argb, int index) { return float((argb >> (16 - 8 * index)) & 0xFF); }

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

class C3DItemPictureTest : public ItemTest {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::Initialize(WindowSettings(kWidth, kHeight));
        ASSERT_NE(dynamic_cast<Platform::CGLRenderDevice*>(CDisplay::GetRenderDevice()), nullptr);
        m_camera.SetProjection(1.0f, kWidth, kHeight, 4, 3);
        m_camera.SetViewportRect(CViewport(0, 0, kWidth - 1, kHeight - 1));
        m_camera.SetViewportOrigin(float(kWidth) / 2, float(kHeight) / 2);
        m_camera.Node().SetPosition(CFrame::Root(), {0, -kHeightOfBody / 2, -20});

        AddScript("Scp\\Hall.scp", kHallScript);
        m_scene.scriptId = LoadScript("Scp\\Hall.scp");
        m_scene.background = &m_view;
        m_files.Add("Hero.db", BuildSkinnedChainCharacter(2).SaveToBytes());
        m_scene.carried["Hero"] = new C3DItem();
        ASSERT_TRUE(dynamic_cast<C3DItem*>(m_scene.carried["Hero"])->Create("Hero", "Hero.db", &m_files));
        ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData({"Hero", "Hero.db", "", {}}), m_block));
        m_hero.reset(dynamic_cast<C3DItem*>(C3DItem::Creater(m_block.get(), &m_scene)));
        ASSERT_NE(m_hero, nullptr);
        m_hero->SetRotation(m_turn);
        m_queue.CreateVertexBuffer();
    }
    void TearDown() override
    {
        m_queue.ReleaseVertexBuffer();
        m_hero.reset();
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }

    CLight& AddSun(const CColor& colour, const C3DVector& axis, float angle)
    {
        CLight& light = m_view.viewLights.emplace_back();
        light.kind = CLight::kDirectional;
        light.diffuse = colour;
        light.ambient = {0, 0, 0, 1};
        light.specular = {0, 0, 0, 1};
        light.node.SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle(axis, angle));
        return light;
    }

    // One frame with the hero drawn through the view's camera.
    std::vector<uint32_t> Frame()
    {
        CDisplay::BeginScene();
        CDisplay::Clear(0x3, &kClear, 1.0f, 0);
        m_hero->Draw(m_queue, m_camera);
        CDisplay::EndScene();
        CDisplay::Present();
        auto* device = dynamic_cast<Platform::CGLRenderDevice*>(CDisplay::GetRenderDevice());
        int32_t width = 0, height = 0;
        std::vector<uint32_t> picture = device->ReadPresentedPicture(&width, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return picture;
    }
    C3DVector InCamera(const C3DVector& world) const
    {
        const CFrame& eye = m_camera.Node();
        return eye.WorldRotation().InverseRotate(world - eye.WorldPosition());
    }
    uint32_t At(const std::vector<uint32_t>& picture, const C3DVector& world) const
    {
        const C3DVector s = m_camera.ProjectToScreen(InCamera(world));
        return picture[size_t(s.y) * kWidth + size_t(s.x)];
    }

    // The body's faces the camera sees well: their centres and normals in
    // the world.
    struct Face {
        C3DVector centre, normal;
    };
    std::vector<Face> SeenFaces() const
    {
        const C3DVector normals[4] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
        std::vector<Face> faces;
        for (const C3DVector& n : normals) {
            const C3DVector centre = m_turn.Rotate(n * kHalfWidth + C3DVector(0, -kHeightOfBody / 2, 0));
            const C3DVector normal = m_turn.Rotate(n);
            const C3DVector toFace = (centre - m_camera.Node().WorldPosition()).Normalized();
            if (-C3DVector::Dot(normal, toFace) > 0.2f)
                faces.push_back({centre, normal});
        }
        return faces;
    }

    // The skin lit by the chosen lights: diffuse x the sum of light x cos.
    static CColor Lit(const C3DVector& normal, const std::vector<const CLight*>& lights)
    {
        const CColor skin = CColor::FromARGB(kSkin);
        CColor sum(0, 0, 0, 1);
        for (const CLight* light : lights) {
            const C3DVector travel = light->node.WorldRotation().Rotate({0, 0, 1});
            const float cosine = std::max(0.0f, -C3DVector::Dot(normal, travel));
            sum.r += light->diffuse.r * cosine;
            sum.g += light->diffuse.g * cosine;
            sum.b += light->diffuse.b * cosine;
        }
        return {std::min(1.0f, skin.r * sum.r), std::min(1.0f, skin.g * sum.g), std::min(1.0f, skin.b * sum.b), 1};
    }

    void ExpectNear(uint32_t shown, const CColor& expected, const std::string& what) const
    {
        const float want[3] = {expected.r * 255, expected.g * 255, expected.b * 255};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(shown, c), want[c], kTolerance)
                << what << " channel " << c << ": shown " << Hex(shown) << " expected " << want[0] << " "
                << want[1] << " " << want[2];
    }

    CMemoryLoader m_files;
    CFixedView3DItem m_view;
    CCharacterScene m_scene;
    std::unique_ptr<ItemBlock> m_block;
    std::unique_ptr<C3DItem> m_hero;
    CCamera m_camera;
    CRenderQueue m_queue;
    // The hero stands at the origin, turned so that the camera sees its front
    // and one side.
    const CQuaternion m_turn = CQuaternion::FromAxisAngle({0, 1, 0}, 0.6f);
};

// Two lights from either side of the camera and a weaker third: each seen
// face shows the skin times the two strong lights' sum of light x cos; with
// fog the colour moves towards the fog's by the linear factor of its depth.
TEST_F(C3DItemPictureTest, ALitCharacterWithAndWithoutFogMatchesTheWorkedColours)
{
    // Travelling along +z turned about y: from the left front and the right
    // front of the camera.
    // The weakest comes first in the view: only the two strongest are drawn.
    AddSun({0.15f, 0.15f, 0.15f, 1}, {0, 1, 0}, 0.0f);
    const CLight& key = AddSun({0.9f, 0.8f, 0.7f, 1}, {0, 1, 0}, 0.9f);
    const CLight& fill = AddSun({0.2f, 0.3f, 0.5f, 1}, {0, 1, 0}, -0.7f);
    const std::vector<const CLight*> chosen = {&key, &fill};

    struct Case {
        const char* what;
        float fogStart, fogEnd;
        uint32_t fogColor;
    };
    // Red and blue of the fog apart, so that swapped channels show.
    const Case cases[] = {
        {"no fog", 0, 0, 0xFF2060E0},
        {"fog", 10, 30, 0xFF2060E0},
        {"fog nearly all the way", 2, 19, 0xFFE0F020},
    };
    for (const Case& c : cases) {
        m_view.fogStart = c.fogStart;
        m_view.fogEnd = c.fogEnd;
        m_view.fogColor = c.fogColor;
        const std::vector<uint32_t> picture = Frame();
        ASSERT_EQ(picture.size(), size_t(kWidth * kHeight)) << c.what;
        const std::vector<Face> faces = SeenFaces();
        ASSERT_EQ(faces.size(), 2u) << c.what;
        for (const Face& face : faces) {
            CColor expected = Lit(face.normal, chosen);
            if (c.fogEnd != 0) {
                // Linear fog on the depth seen from the camera.
                const float depth = InCamera(face.centre).z;
                const float factor = std::clamp((c.fogEnd - depth) / (c.fogEnd - c.fogStart), 0.0f, 1.0f);
                const CColor fog = CColor::FromARGB(c.fogColor);
                expected = {expected.r * factor + fog.r * (1 - factor), expected.g * factor + fog.g * (1 - factor),
                            expected.b * factor + fog.b * (1 - factor), 1};
            }
            ExpectNear(At(picture, face.centre), expected,
                       std::string(c.what) + ", face " + std::to_string(face.normal.x) + " " +
                           std::to_string(face.normal.z));
        }
        // Fog colours the character only: the cleared picture round it stays.
        EXPECT_EQ(picture[0], kClear) << c.what;
        EXPECT_EQ(picture[size_t(kWidth * kHeight - 1)], kClear) << c.what;
    }
}

}  // namespace
