/*
 * Drives a fixed 3D view inside a real core and checks what it read, drew and told the script. A
 * test first writes a model, sometimes a shadow mask, into the data folder and then calls Start,
 * which builds a level around it and loads it, so files written after Start are not seen until the
 * next one. AttachRecorder comes after that and swaps in a device that keeps its calls, from which
 * draws, clears and states are counted. Mirror and shadow tests hand fake characters straight to
 * the view, and the picture tests leave the recorder out and read pixels back from the display.
 * Mouse, keyboard and display are shared by the whole program, so the fixture puts back what it
 * changed.
 */
#include "views3d/FixedView3DItem.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/RecordingDevice.h"
#include "framework/RenderStates.h"
#include "items/SpwItem.h"
#include "script/ScriptManager.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TgaFixture.h"
#include "tests/support/WindowFixture.h"
#include "views3d/3DItem.h"
#include "views3d/FogText.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// D, Z and C are used as toggles, which stay on until flipped again. The up key is held down and
// released by the one test that uses it.
constexpr int32_t kKeyD = 0x20;
constexpr int32_t kKeyZ = 0x2C;
constexpr int32_t kKeyC = 0x2E;
constexpr int32_t kKeyUp = 0xC8;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

// Opens the developer flag to the tests, so that one started core can be painted both with and
// without developer mode.
class CViewTestCore : public CCore {
public:
    using CCore::CCore;
    void SetDevMode(bool on) { m_developerMode = on; }
};

// A quad of side 20 in the x-z plane at height y, facing up (towards -y).
DbMeshRecord Quad(const std::string& name, float y)
{
    // Two triangles share the diagonal from corner 0 to corner 2. The corners start at the origin,
    // so an object's position is its low x and z corner, not its middle.
    return BuildMeshRecord(name, {{0, y, 0}, {20, y, 0}, {20, y, 20}, {0, y, 20}}, {0, 1, 2, 0, 2, 3}, {0, 0},
                           {"Plain"});
}

// Stores a copy of the mesh under the object's own name, so one quad can serve several objects:
// the floor quad is also the trigger and the mirror. A null mesh gives a node with an empty mesh
// name and adds no mesh.
void AddObject(CSceneDatabase& db, const std::string& name, const DbMeshRecord* mesh, const C3DVector& at)
{
    if (mesh) {
        DbMeshRecord named = *mesh;
        named.name = name;
        db.meshes[name] = named;
    }
    db.hierarchy[name] = BuildNode(name, "", at, mesh ? name : "");
}

// The extra text travels in the camera's record, and the view reads its fog from there. The planes
// 1 and 1000 are the numbers behind the expected depths in the sprite item test.
DbCameraRecord Camera(const std::string& name, const C3DVector& at, const std::string& extra = "")
{
    DbCameraRecord camera;
    camera.name = name;
    camera.position = at;
    camera.rotation = CQuaternion::FromAxisAngle({1, 0, 0}, -kQuarterTurn);  // looking down +y
    camera.fieldOfView = 1.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 1000.0f;
    camera.extraName = extra;
    return camera;
}

DbLightRecord Light(const std::string& name)
{
    DbLightRecord light;
    light.name = name;
    // Eight units above the middle of the floor, since y grows downwards, and below the roof at y
    // = -20.
    light.position = {10, -8, 10};
    light.diffuse = 0xFFFFFFFF;
    light.intensity = 1.0f;
    light.attenuation0 = 1.0f;
    light.flags = 0x108;
    return light;
}

// The hall of decor "Dec1" (scene "Hall", so its names begin "Dec1Hall"):
// a "#Floor" from (0, 0, 0) to (20, 0, 20) seen from above by the view
// camera at (5, -40, 5), a roof over it that is not a collision object,
// grounds, a trigger, a mirror, a projector and lights by the naming rules.
CSceneDatabase HallModel()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    const DbMeshRecord floor = Quad("#Floor", 0.0f);
    // The name given here is replaced by AddObject, so no object called plain "#Ground" exists.
    // The path test relies on that when it asks for it.
    const DbMeshRecord grid = BuildGridMesh("#Ground", 2, 2);
    AddObject(db, "#Floor", &floor, {});
    const DbMeshRecord roof = Quad("Roof", 0.0f);
    AddObject(db, "Roof", &roof, {0, -20, 0});
    AddObject(db, "#Ground1", &grid, {100, 0, 0});
    AddObject(db, "#Ground2", &grid, {200, 0, 0});
    // Has the name of a ground but no mesh, so it must not be listed among the grounds.
    AddObject(db, "#Ground3", nullptr, {300, 0, 0});
    AddObject(db, "#Trigger1", &floor, {50, -5, 0});
    AddObject(db, "#TriggerNoMesh", nullptr, {});
    AddObject(db, "Dec1Hall_Mirror", &floor, {0, 0, 50});
    // An item "Lamp" whose file is abXYZ.spw is placed here, one with another file at the plain
    // "Lamp" of the next line.
    AddObject(db, "LampZ", nullptr, {1, 2, 3});
    AddObject(db, "Lamp", nullptr, {4, -5, 6});
    // Comes back through GetUserInfo("Roof"); a name the model lacks gives an empty string.
    db.hierarchy["Roof"].kindName = "lamp shade";
    DbMaterialRecord plain;
    plain.name = "Plain";
    plain.colour1 = 0xFFFFFFFF;
    db.materials["Plain"] = plain;
    db.cameras["Dec1Hall"] = Camera("Dec1Hall", {5, -40, 5}, "fog 100 900 300 128 64");
    db.cameras["Dec1Hall_Projector"] = Camera("Dec1Hall_Projector", {0, -50, 0});
    // Neither the view's nor the projector's camera, but it is still kept, which makes three in
    // viewCameras.
    db.cameras["Other"] = Camera("Other", {0, -60, 0});
    // Just the first two, "#Shadow#" followed by the decor's name, become shadow lights. The bare
    // prefix, the one of another decor and "Lamp" stay ordinary lights.
    for (const char* light : {"#Shadow#Dec1x", "#Shadow#Dec1y", "#Shadow#", "#Shadow#Dec2a", "Lamp"})
        db.lights[light] = Light(light);
    return db;
}

// Built from the range and not from a C string, so zero bytes inside a binary file are kept.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A started core (developer mode, keys untouched) over a level whose decor
// "Dec1" holds the 3D scene "Hall" with a fixed view over "db\Hall.db".
class FixedView3DTest : public ::testing::Test {
protected:
    // Runs before Start creates the core and its display. The last argument 0 keeps a driver that
    // is already set in the environment.
    FixedView3DTest() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    ~FixedView3DTest() override
    {
        // AttachRecorder leaves a scene open, which is closed here unless the test has already
        // detached the recorder. The recorder is a member and dies after this body, so the display
        // has to let go of it first.
        if (CDisplay::GetRenderDevice() == &m_device)
            CDisplay::EndScene();
        CDisplay::AttachDevice(nullptr, 0, 0);
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        // Flips just the keys that are on, so that all three end up off and no test inherits a
        // toggle from the one before.
        for (int32_t key : {kKeyD, kKeyZ, kKeyC})
            if (GetKeyboard().IsToggled(key))
                GetKeyboard().FlipToggle(key);
    }

    // Builds a level of one decor and one scene and makes that scene current. Extra characters
    // follow the view in the scene's item list. May be called again in the same test after the
    // model file has changed; that replaces the core, so m_scene and m_view from the earlier call
    // must not be used any more.
    void Start(const std::string& modelName = "db\\Hall.db", const std::vector<LevelFileItem>& characters = {})
    {
        CLevelFileWriter writer("Level1");
        LevelFileScene hall;
        hall.name = "Hall";
        hall.type = 2;
        hall.scriptFile = "Scp\\Hall.scp";
        // With an empty model name the view turns the picture's path into the model's, here
        // Jpg\Hall.db.
        hall.items = {{"View", "CFixedViewItem", CItemRecordWriter::FixedViewData("View", "Jpg\\Hall.jpg", modelName)}};
        hall.items.insert(hall.items.end(), characters.begin(), characters.end());
        writer.AddDecor("Dec1", "Dec1").scenes = {hall};
        Write("Levels/Hall.lvl", Bytes(writer.Build()));
        // The counters are read back with Global. The scene's handler returns the global "answer",
        // which starts at 1, so the default handler stays silent until a test sets another answer.
        m_install.WriteData("Scp/Hall.scp", "HALL = {}\n"
                                         "function HALL.Initialize() end\n"
                                         "function HALL.UnInitialize() end\n"
                                         "clicks = 0\n"
                                         "defaults = 0\n"
                                         "answer = 1\n"
                                         "function HALL.FixedViewClicNotify() clicks = clicks + 1 return answer end\n"
                                         "function DefaultFixedViewClicNotify() defaults = defaults + 1 end\n");
        // Developer mode is on from the start, so a paint holds back its last clear until "z" is
        // toggled. A test that wants the plain behaviour calls SetDevMode(false).
        m_install.WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n");
        CCore::SetInstance(nullptr);
        m_core = new CViewTestCore(m_install.ExecutablePath());
        CCore::SetInstance(m_core);
        CoreStartup parameters = CCoreInstall::Parameters();
        parameters.developerDataRoot = m_install.DataRoot();
        ASSERT_TRUE(m_core->Create(std::move(parameters)));
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Hall.lvl")) << Log();
        ASSERT_TRUE(m_core->RunSetStateLevel("Level1", "Dec1", "Hall", ""));
        ASSERT_TRUE(m_core->SetCurDecor("Dec1"));
        ASSERT_TRUE(m_core->SetCurScene("Hall"));
        // Asked for once level, decor and scene are all set, since it gives the scene of the
        // moment. The pointer is borrowed from the core.
        m_scene = m_core->GetCurScene();
        ASSERT_NE(m_scene, nullptr);
        // The cast gives null if the background item is of another class, and the next line then
        // stops Start.
        m_view = dynamic_cast<CFixedView3DItem*>(m_scene->GetBackgroundItem());
        ASSERT_NE(m_view, nullptr);
    }
    // Names are relative to the data folder and use forward slashes, while the level names the
    // same files with backslashes: "db/Hall.db" is found as "db\Hall.db".
    void Write(const std::string& name, const std::string& bytes) const
    {
        m_install.Folder().Write("data/" + name, bytes);
    }
    // Writes the model together with a shadow mask named after the view camera. A test that wants
    // no mask writes db/Hall.db by itself, because the mask file alone decides hasShadowMask.
    void WriteHall() const
    {
        Write("db/Hall.db", Bytes(HallModel().SaveToBytes()));
        STgaFixture mask;
        mask.width = mask.height = 2;
        mask.pixels = {0xFF000000, 0, 0, 0xFF000000};
        Write("db/Dec1Hall_Shadow.tga", WriteTgaFixture(mask));
    }
    // A global that is nil or not a number reads as 0. The pop leaves the Lua stack as it was, so
    // it can be called any number of times.
    int Global(const char* name) const
    {
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_getglobal(L, name);
        const int value = int(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return value;
    }
    std::string Log() const { return m_install.Folder().Read("bin/report.log"); }
    // The ray through this pixel runs along the camera's axis from (5, -40, 5) straight down, so
    // it meets the floor at (5, 0, 5).
    void MouseAtCentre() const
    {
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
    }
    // One frame of the view with the left button down or up.
    void Frame(bool down, int32_t time)
    {
        // The old state has to be saved before the new one is written, because a press is told
        // from a held button by comparing the two. Down after up gives last 0 and now 1; down
        // after down gives 1 and 1, which is no new press.
        m_core->GetLastMouseButtons()[0] = m_core->GetMouseButtons()[0];
        m_core->GetMouseButtons()[0] = down ? 1 : 0;
        m_view->Update(time);
    }
    // The model is read again so that its meshes have buffers on the device.
    void AttachRecorder()
    {
        CDisplay::AttachDevice(&m_device, m_core->GetScreenWidth(), m_core->GetScreenHeight());
        m_view->LoadScene(m_view->GetSceneName());
        CDisplay::BeginScene();
        // Drops the calls made by attaching, loading and beginning the scene, so that counts start
        // from the test's own drawing.
        m_device.ClearCalls();
    }
    // Gives one entry per clear, in call order. In Direct3D's flags 1 is the colour target, 2 the
    // depth and 4 the stencil, so 6 clears depth and stencil and leaves the picture alone.
    std::vector<uint32_t> ClearFlags() const
    {
        std::vector<uint32_t> flags;
        for (const SDeviceCall& call : m_device.Calls())
            if (call.call == EDeviceCall::Clear)
                flags.push_back(call.args[0]);
        return flags;
    }

    CCoreInstall m_install;
    CViewTestCore* m_core = nullptr;
    CScene* m_scene = nullptr;
    CFixedView3DItem* m_view = nullptr;
    CRecordingDevice m_device;
};

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(const C3DVector& a, const C3DVector& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(FogTextTest, ReadsTheWordFogAndFiveNumbers)
{
    struct Case {
        const char* text;
        bool read;
        float start, end;
        uint32_t color;
    };
    // The case table keeps a bare pointer into this string, so it has to outlive the loop. It
    // checks that a very long first word is refused like any other wrong word.
    const std::string longWord(10 * 1024, 'f');
    // Colour parts lose their fraction first, and what then lies outside 0 to 255, or is not a
    // number, becomes 255. So 300, -1 and nan all give FF, 255.9 gives FF and -0.5 gives 00. In
    // the first row 300, 128, 64 become FF, 80, 40 behind an alpha of FF. The word is case
    // sensitive, all five numbers are required, and text after them is ignored.
    const Case cases[] = {
        {"fog 100 900 300 128 64", true, 100, 900, 0xFFFF8040},
        {"fog 10 20 -1 0 0", true, 10, 20, 0xFFFF0000},
        {"fog 1 2 255.9 -0.5 0", true, 1, 2, 0xFFFF0000},
        {"  fog\t5 6 nan 1 2 tail", true, 5, 6, 0xFFFF0102},
        {"haze 100 900 1 2 3", false, 0, 0, 0},
        {"Fog 100 900 1 2 3", false, 0, 0, 0},
        {"fog 100 900 1 2", false, 0, 0, 0},
        {"fog 100 900 1 2 x3", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {longWord.c_str(), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh value for each case: a refused text must leave it at its zeros, even where the
        // first numbers could be read, as in "fog 100 900 1 2 x3".
        CFogText fog;
        EXPECT_EQ(ReadFogText(c.text, fog), c.read) << c.text;
        EXPECT_EQ(fog.start, c.start) << c.text;
        EXPECT_EQ(fog.end, c.end) << c.text;
        EXPECT_EQ(fog.color, c.color) << std::hex << fog.color << " " << c.text;
    }
}

TEST_F(FixedView3DTest, ModelNamesGiveCamerasGroundsTriggersMirrorLightsAndFog)
{
    WriteHall();
    Start();
    EXPECT_EQ(m_view->GetSceneName(), "db\\Hall.db");
    const auto& cameras = m_view->viewCameras;
    ASSERT_EQ(cameras.size(), 3u);
    // Addresses are compared, not contents: the scene's frame and projectorCamera point at entries
    // of viewCameras, so they hold just as long as that map keeps its entries.
    EXPECT_EQ(m_scene->GetFrame(), &cameras.at("Dec1Hall"));
    EXPECT_EQ(m_view->projectorCamera, &cameras.at("Dec1Hall_Projector"));
    const CCamera& view = cameras.at("Dec1Hall");
    EXPECT_EQ(view.Width(), m_core->GetScreenWidth());
    EXPECT_EQ(view.CenterX(), float(m_core->GetScreenWidth()) * 0.5f);
    EXPECT_EQ(view.FarDistance(), 1000.0f);
    ASSERT_NE(m_view->mirrorObject, nullptr);
    EXPECT_EQ(m_view->mirrorObject->name, "Dec1Hall_Mirror");

    std::vector<std::string> shadow, plain, grounds, triggers;
    for (const CLight& light : m_view->shadowLights)
        shadow.push_back(light.name);
    for (const CLight& light : m_view->viewLights)
        plain.push_back(light.name);
    for (const auto& [name, ground] : m_view->grounds)
        grounds.push_back(name);
    for (const C3DObject* trigger : m_view->GetTriggers())
        triggers.push_back(trigger->name);
    EXPECT_EQ(shadow, (std::vector<std::string>{"#Shadow#Dec1x", "#Shadow#Dec1y"}));
    EXPECT_EQ(plain, (std::vector<std::string>{"#Shadow#", "#Shadow#Dec2a", "Lamp"}));
    EXPECT_EQ(grounds, (std::vector<std::string>{"#Ground1", "#Ground2"}));
    EXPECT_EQ(triggers, (std::vector<std::string>{"#Trigger1"}));

    EXPECT_EQ(m_view->fogStart, 100.0f);
    EXPECT_EQ(m_view->fogEnd, 900.0f);
    EXPECT_EQ(m_view->fogColor, 0xFFFF8040u);
    EXPECT_TRUE(m_view->hasShadowMask);
    EXPECT_EQ(m_view->GetUserInfo("Roof"), "lamp shade");
    EXPECT_EQ(m_view->GetUserInfo("Nothing"), "");
    // The view must not hold on to the loader once the scene has been read.
    EXPECT_EQ(m_view->scene.loader, nullptr);
}

TEST_F(FixedView3DTest, GroundsAreFixedInWorldSpaceAndAnUnknownGroundGivesNoPath)
{
    WriteHall();
    Start();
    // "#Ground1" stands at x = 100 while its mesh starts at 0. Both ends lie on it only if the
    // mesh was moved by the node's position.
    const CNavPath path = m_view->FindPath("#Ground1", {101, 0, 1}, {119, 0, 19});
    ASSERT_FALSE(path.points.empty());
    ExpectNear(path.points.back(), {119, 0, 19});
    // Three ways to have no ground: an object without a mesh, a mesh name that no object carries,
    // and a name unknown to the model. All give an empty path with goalOffGround at 0.
    for (const char* ground : {"#Ground3", "#Ground", "Nothing"}) {
        const CNavPath none = m_view->FindPath(ground, {301, 0, 1}, {309, 0, 9});
        EXPECT_TRUE(none.points.empty()) << ground;
        EXPECT_EQ(none.goalOffGround, 0) << ground;
    }
}

TEST_F(FixedView3DTest, AModelOfCamerasOnlyTakesTheDecorModel)
{
    // Has a camera but no objects, which makes the view load the model named after the decor,
    // db/Dec1.db, in its place.
    CSceneDatabase cameras;
    cameras.version = CSceneDatabase::kNewestVersion;
    cameras.cameras["Mine"] = Camera("Mine", {});
    Write("db/Hall.db", Bytes(cameras.SaveToBytes()));
    Write("db/Dec1.db", Bytes(HallModel().SaveToBytes()));
    Start();
    EXPECT_EQ(m_view->scene.mainGroup.objects.size(), HallModel().hierarchy.size());
    // The second model replaces the first and is not merged with it, so the camera of the first is
    // gone.
    EXPECT_EQ(m_view->viewCameras.count("Mine"), 0u);
    EXPECT_EQ(m_view->viewCameras.count("Dec1Hall"), 1u);
}

TEST_F(FixedView3DTest, AnEmptyModelNameTakesThePicturePathWithDb)
{
    Write("Jpg/Hall.db", Bytes(HallModel().SaveToBytes()));
    Start("");
    EXPECT_EQ(m_view->GetSceneName(), "Jpg\\Hall.db");
    // The name alone could be right without a file being read; the two grounds show that the model
    // was loaded from there.
    EXPECT_EQ(m_view->grounds.size(), 2u);
}

TEST_F(FixedView3DTest, AMissingOrRefusedModelLeavesTheViewWithoutCameras)
{
    std::vector<uint8_t> refused = HallModel().SaveToBytes();
    // Half a file ends in the middle of its data, so the reader has to refuse it.
    refused.resize(refused.size() / 2);
    // The empty string stands for the first pass, where no file is written at all. The second pass
    // writes the cut one.
    for (const std::string& content : {std::string(), Bytes(refused)}) {
        if (!content.empty())
            Write("db/Hall.db", content);
        Start();
        EXPECT_TRUE(m_view->viewCameras.empty());
        EXPECT_EQ(m_scene->GetFrame(), nullptr);
        EXPECT_FALSE(m_view->PickUnderMouse().hit);
        AttachRecorder();
        m_view->OnPaint();
        EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive), 0u);
        EXPECT_EQ(ClearFlags().size(), 1u);  // developer mode: the "z" toggle is off
        // Each pass starts a new core, so the scene is closed and the recorder detached here. The
        // destructor then finds another device and does not end the scene a second time.
        CDisplay::EndScene();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    EXPECT_NE(Log().find("Erreur( CFixedView3DItem \\ LoadScene ) : Hall.db"), std::string::npos) << Log();
}

TEST_F(FixedView3DTest, PaintingClearsDrawsTheDecorDepthAndClearsAgain)
{
    WriteHall();
    Start();
    AttachRecorder();
    m_core->SetDevMode(false);
    m_view->OnPaint();
    EXPECT_GT(m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive) + m_device.CountCalls(EDeviceCall::DrawPrimitive),
              0u);
    // Colour writes were off while the roof was drawn into the depth.
    bool drewWithoutColour = false;
    // All four colour channels count as on until a recorded call says otherwise, so a draw before
    // the first such call is not taken for a colourless one.
    uint32_t colourWrites = 0xF;
    for (const SDeviceCall& call : m_device.Calls()) {
        if (call.call == EDeviceCall::SetRenderState && call.args[0] == D3DRS_COLORWRITEENABLE)
            colourWrites = call.args[1];
        if (call.call == EDeviceCall::DrawIndexedPrimitive || call.call == EDeviceCall::DrawPrimitive)
            drewWithoutColour = drewWithoutColour || colourWrites == 0;
    }
    EXPECT_TRUE(drewWithoutColour);

    // Developer mode: the last clear waits for the "z" toggle.
    m_core->SetDevMode(true);
    m_device.ClearCalls();
    m_view->OnPaint();
    EXPECT_EQ(ClearFlags(), (std::vector<uint32_t>{6}));
    GetKeyboard().FlipToggle(kKeyZ);
    m_device.ClearCalls();
    m_view->OnPaint();
    EXPECT_EQ(ClearFlags(), (std::vector<uint32_t>{6, 6}));

    // Hidden: the grey clear alone.
    m_view->SetVisible(false);
    m_device.ClearCalls();
    m_view->OnPaint();
    ASSERT_EQ(ClearFlags(), (std::vector<uint32_t>{1}));
    // The clear is also the last call of a hidden view's paint, and its second argument is the
    // colour.
    EXPECT_EQ(m_device.Calls().back().args[1], 0xFF808080u);
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive), 0u);
}

// Around a display reset the view drops its queue's dynamic buffer; the
// scene's refresh afterwards makes a new one on the device of the moment and
// keeps one that is already there.
TEST_F(FixedView3DTest, TheRefreshAfterAReleaseMakesTheDroppedBufferAgain)
{
    WriteHall();
    Start();
    AttachRecorder();
    m_view->Release();
    EXPECT_FALSE(m_view->renderQueue.vertexBuffer);
    m_scene->Refresh();
    ASSERT_TRUE(m_view->renderQueue.vertexBuffer);
    CVertexBuffer* made = m_view->renderQueue.vertexBuffer.Get();
    // A buffer object could exist without anything on the device behind it, so the device side is
    // checked as well.
    EXPECT_NE(made->DeviceBuffer(), nullptr);
    m_scene->Refresh();
    EXPECT_EQ(m_view->renderQueue.vertexBuffer.Get(), made);
    // The view paints its decor depth as before the reset.
    m_device.ClearCalls();
    m_view->OnPaint();
    EXPECT_GT(m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive) + m_device.CountCalls(EDeviceCall::DrawPrimitive),
              0u);
}

TEST_F(FixedView3DTest, DeveloperOverlayAndWireframeDrawWithoutLeavingStates)
{
    WriteHall();
    Start();
    AttachRecorder();
    MouseAtCentre();
    GetKeyboard().FlipToggle(kKeyD);
    GetKeyboard().FlipToggle(kKeyC);
    // Read before the paint, because wireframe drawing changes the fill mode and has to put it
    // back, or whatever is drawn next would come out as lines too.
    const int32_t fill = CDisplay::States().raster.Current().fill;
    m_view->OnPaint();
    EXPECT_GT(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
    EXPECT_EQ(CDisplay::States().raster.Current().fill, fill);
}

TEST_F(FixedView3DTest, TheRayThroughAPixelHitsTheFloorThroughTheRoof)
{
    WriteHall();
    Start();
    MouseAtCentre();
    const CFixedView3DItem::Pick pick = m_view->PickUnderMouse();
    ASSERT_TRUE(pick.hit);
    // The ray meets the roof at y = -20 first, but the model has names starting with "#", so just
    // those are picked and the hit is the floor at y = 0.
    ExpectNear(pick.point, {5, 0, 5});
    // Off the model: no hit.
    GetMouse().SetPosition(0, 0);
    EXPECT_FALSE(m_view->PickUnderMouse().hit);
}

// The same ray as in the test above, on a model where no name starts with "#". Now all meshes
// count and the nearest one wins, which is the roof at y = -20.
TEST_F(FixedView3DTest, WithoutHashObjectsEveryMeshIsPicked)
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    const DbMeshRecord floor = Quad("Floor", 0.0f);
    AddObject(db, "Floor", &floor, {});
    AddObject(db, "Roof", &floor, {0, -20, 0});
    db.cameras["Dec1Hall"] = Camera("Dec1Hall", {5, -40, 5});
    Write("db/Hall.db", Bytes(db.SaveToBytes()));
    Start();
    MouseAtCentre();
    const CFixedView3DItem::Pick pick = m_view->PickUnderMouse();
    ASSERT_TRUE(pick.hit);
    ExpectNear(pick.point, {5, -20, 5});
}

TEST_F(FixedView3DTest, APressNotifiesOnceAndAMissChangesNothing)
{
    WriteHall();
    Start();
    MouseAtCentre();
    // One press held over three frames has to count as a single click. The frame with the button
    // up further down is what makes the next press a new one.
    Frame(true, 10);
    Frame(true, 20);
    Frame(true, 30);
    EXPECT_EQ(Global("clicks"), 1);
    EXPECT_EQ(Global("defaults"), 0);
    ExpectNear(m_view->clickPoint, {5, 0, 5});
    Frame(false, 40);
    Frame(true, 50);
    EXPECT_EQ(Global("clicks"), 2);

    // A click off the model: the points stay, nobody hears of it.
    const C3DVector before = m_view->clickPoint;
    GetMouse().SetPosition(0, 0);
    Frame(false, 60);
    Frame(true, 70);
    EXPECT_EQ(Global("clicks"), 2);
    ExpectNear(m_view->clickPoint, before);
    ExpectNear(m_view->hoverPoint, before);
    EXPECT_FALSE(m_view->IsInside(1.0f, 1.0f));
}

TEST_F(FixedView3DTest, AScriptAnswerOfZeroOrNilRunsTheDefault)
{
    WriteHall();
    Start();
    MouseAtCentre();
    struct Case {
        const char* answer;
        int defaults;
    };
    // The count adds up over the cases: 0 after "1", 1 after "0" and 2 after "nil". A nil answer
    // is the same as a handler that returns nothing useful, so both it and 0 hand the click on.
    const Case cases[] = {{"1", 0}, {"0", 1}, {"nil", 1}};
    int expected = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(m_core->GetScriptManager().ExecuteString((std::string("answer = ") + c.answer).c_str()), 0);
        // The button goes up first, so that each case is a press of its own and not the last one
        // still held.
        Frame(false, 0);
        Frame(true, 10);
        expected += c.defaults;
        EXPECT_EQ(Global("defaults"), expected) << c.answer;
    }
}

// The up key is held during both updates, so the debug switch is the one thing that differs
// between them. With it on, a single update moves the camera by one whole speed value.
TEST_F(FixedView3DTest, TheFreeCameraMovesOnlyWithTheDebugSwitch)
{
    WriteHall();
    Start();
    CFrame& node = m_scene->GetFrame()->Node();
    const C3DVector start = node.WorldPosition();
    GetKeyboard().SetKeyDown(kKeyUp, true);
    m_view->Update(10);
    ExpectNear(node.WorldPosition(), start);
    m_core->Set3DDebug(true);
    m_view->Update(20);
    // Released at once because the fixture's destructor puts back toggles but not held keys.
    GetKeyboard().SetKeyDown(kKeyUp, false);
    // Forward is the camera's +z: straight down.
    ExpectNear(node.WorldPosition(), start + C3DVector(0, CFixedView3DItem::GetFreeCameraSpeed(), 0));
}

}  // namespace

namespace {

TEST_F(FixedView3DTest, ASpriteWorldItemTakesItsPlacementFromTheViewModelFirst)
{
    WriteHall();
    Start();
    CSceneDatabase frames;
    frames.hierarchy["Post"] = BuildNode("Post", "", {7, 8, 9});
    // This place must never be used: the view's model also has a "Lamp", and the model is asked
    // before the decor's frames.
    frames.hierarchy["Lamp"] = BuildNode("Lamp", "", {70, 80, 90});
    m_scene->GetDecor()->BuildFrames(frames);
    struct Case {
        const char* name;
        const char* file;
        C3DVector expected;
    };
    const Case cases[] = {
        {"Lamp", "spw\\abXYZ.spw", {1, 2, 3}},   // the object named after the item and its file
        {"Lamp", "spw\\other.spw", {4, -5, 6}},  // then the one named after the item
        {"Post", "spw\\abXYZ.spw", {7, 8, 9}},   // then the decor's frame
    };
    for (const Case& c : cases) {
        CSpwItem item(c.name, c.file);
        // Has to come before SetupPlacement, which finds the view's model and the decor through
        // the scene.
        item.SetScene(m_scene);
        item.SetupPlacement();
        ExpectNear(item.Node().WorldPosition(), c.expected);
    }
}

TEST_F(FixedView3DTest, ASpriteWorldItemsDepthRunsFromTheCamerasNearToItsFarPlane)
{
    WriteHall();
    Start();
    CSpwItem item("Lamp", "spw\\abXYZ.spw");
    struct Case {
        C3DVector at;
        float depth;
    };
    // The camera at (5, -40, 5) looks down +y; near 1, far 1000.
    const Case cases[] = {{{5, -39, 5}, 0.0f}, {{5, 960, 5}, 1.0f}, {{0, 460, 3}, 1000.0f / 999.0f * (1.0f - 1.0f / 500.0f)}};
    for (const Case& c : cases) {
        item.Node().SetPosition(CFrame::Root(), c.at);
        EXPECT_NEAR(item.PlacementDepth(), c.depth, 1e-4f) << c.at.y;
    }
    // Without a camera the depth is 0.
    Write("db/Hall.db", "");
    // An empty model file is refused, so this second core has a view with no camera, while the
    // item is still the same one.
    Start();
    item.Node().SetPosition(CFrame::Root(), {5, 960, 5});
    EXPECT_EQ(item.PlacementDepth(), 0.0f);
}

}  // namespace

namespace {

// A character as the mirror and the shadows see it: a sphere, a position,
// and the drawings it was asked for.
class CFakeCharacter : public CViewCharacter {
public:
    CFakeCharacter(const C3DVector& at, float r) : centre(at), radius(r) {}
    bool IsShownInView() const override { return shown; }
    bool CastsShadow() const override { return casts; }
    void GetWorldSphere(C3DVector& c, float& r) const override { c = centre, r = radius; }
    C3DVector GetWorldPosition() const override { return centre; }
    void DrawThrough(CRenderQueue& queue, const CCamera& camera) override
    {
        // Reads the clip state at the moment of the drawing, so the list tells both how often the
        // character was reflected and whether it was cut at the mirror each time.
        reflectedClipped.push_back(CDisplay::States().draw.Current().clipEnable);
        mirroredCamera = &camera;
        (void)queue;
    }
    void DrawInto(CRenderQueue& queue) override
    {
        // Keeps the queue's material switch as the drawing finds it: 0 means the character was
        // asked for a plain silhouette.
        silhouettes.push_back(queue.materialsEnabled);
    }

    C3DVector centre;
    float radius;
    bool shown = true;
    bool casts = true;
    std::vector<bool> reflectedClipped;
    std::vector<uint8_t> silhouettes;
    const CCamera* mirroredCamera = nullptr;
};

// The mirror "Dec1Hall_Mirror" stands at z = 50 facing +z.
TEST_F(FixedView3DTest, TheMirrorDrawsTheCharactersInFrontOfItClippedWhereTheyCrossIt)
{
    WriteHall();
    Start();
    AttachRecorder();
    struct Case {
        float z;
        std::vector<bool> drawn;  // clip plane on, per drawing
    };
    // With a radius of 2 the sphere at 45 ends at 47, wholly behind the mirror, and is left out.
    // At 50 and 51.5 it reaches to both sides and is clipped. At 48 and 52 it just touches the
    // plane at 50, which counts as not crossing, so it is drawn unclipped.
    const Case cases[] = {{45.0f, {}}, {48.0f, {false}}, {50.0f, {true}}, {51.5f, {true}}, {52.0f, {false}}, {60.0f, {false}}};
    for (const Case& c : cases) {
        CFakeCharacter character({5, -1, c.z}, 2.0f);
        CViewCharacter* shown[] = {&character};
        m_device.ClearCalls();
        m_view->DrawMirror(shown);
        EXPECT_EQ(character.reflectedClipped, c.drawn) << c.z;
        // The mask is drawn even when no character qualifies, as at z = 45.
        EXPECT_GT(m_device.CountCalls(EDeviceCall::DrawPrimitive) + m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive),
                  0u) << "the mirror's stencil mask";
    }
    // A hidden character is not reflected.
    CFakeCharacter hidden({5, -1, 60}, 2.0f);
    // It stands at z = 60, where a shown character would be reflected, so the flag alone keeps it
    // out.
    hidden.shown = false;
    CViewCharacter* shown[] = {&hidden};
    m_view->DrawMirror(shown);
    EXPECT_TRUE(hidden.reflectedClipped.empty());
}

TEST_F(FixedView3DTest, WithoutAMirrorMeshNothingIsDrawn)
{
    CSceneDatabase db = HallModel();
    // The object stays in the model under its name and loses just its mesh, so mirrorObject is
    // still found. DrawMirror then has to stop before its first device call, the mask included.
    db.hierarchy["Dec1Hall_Mirror"].meshName.clear();
    Write("db/Hall.db", Bytes(db.SaveToBytes()));
    Start();
    AttachRecorder();
    ASSERT_NE(m_view->mirrorObject, nullptr);
    CFakeCharacter character({5, -1, 60}, 2.0f);
    CViewCharacter* shown[] = {&character};
    m_view->DrawMirror(shown);
    EXPECT_TRUE(character.reflectedClipped.empty());
    EXPECT_TRUE(m_device.Calls().empty());
}

// Each paint takes the characters from the current scene's 3D items, in the
// scene's order, into the same storage: a hidden one stays (the mirror and
// the shadows pass it over), one taken out of the scene goes.
TEST_F(FixedView3DTest, EachPaintGathersTheCurrentScenes3DItemsIntoTheSameList)
{
    WriteHall();
    Write("db/Hero.db", Bytes(BuildChainCharacter(2).SaveToBytes()));
    const auto character = [](const char* name) {
        return LevelFileItem{name, "C3DItem", CItemRecordWriter::CharacterData({name, "db\\Hero.db", "", {}})};
    };
    Start("db\\Hall.db", {character("Hero"), character("Guard")});
    ASSERT_EQ(m_scene->Get3DItems().size(), 2u) << Log();
    AttachRecorder();
    // Reads the scene's list anew at each check and converts the items to the type the view
    // stores, so both content and order are compared.
    const auto sceneItems = [this] {
        return std::vector<CViewCharacter*>(m_scene->Get3DItems().begin(), m_scene->Get3DItems().end());
    };
    C3DItem* hero = m_scene->Get3DItems()[0];
    ASSERT_EQ(hero->GetName(), "Hero");

    m_view->OnPaint();
    EXPECT_EQ(m_view->characters, sceneItems());
    // The address of the list's memory after the first paint. It has to stay the same while the
    // list goes from two to one and back to two, which shows that a paint does not allocate again.
    CViewCharacter* const* storage = m_view->characters.data();

    m_scene->Get3DItems()[1]->SetVisible(false);
    m_view->OnPaint();
    EXPECT_EQ(m_view->characters, sceneItems()) << "hidden";
    EXPECT_EQ(m_view->characters.data(), storage);

    // The ignore list takes effect when CreateItems runs, which rebuilds the scene's items. The
    // hero is expected at its old address afterwards, so an item that stays is not made anew.
    m_core->AddIgnoredItem("Guard");
    m_scene->CreateItems();
    m_view->OnPaint();
    EXPECT_EQ(m_view->characters, std::vector<CViewCharacter*>{hero}) << "taken out";
    EXPECT_EQ(m_view->characters.data(), storage);

    m_core->RemoveIgnoredItem("Guard");
    m_scene->CreateItems();
    ASSERT_EQ(m_scene->Get3DItems().size(), 2u);
    m_view->OnPaint();
    EXPECT_EQ(m_view->characters, sceneItems()) << "back";
    EXPECT_EQ(m_view->characters.data(), storage);
}

TEST_F(FixedView3DTest, EachShadowLightDrawsTheSilhouetteOfEachCastingCharacterOntoTheFloor)
{
    WriteHall();
    Start();
    AttachRecorder();
    ASSERT_EQ(m_view->shadowLights.size(), 2u);
    // The second fails the test for being shown and the third the one for casting, so both
    // conditions are checked apart from each other.
    CFakeCharacter standing({5, -1, 5}, 1.0f), hidden({6, -1, 6}, 1.0f), noShadow({7, -1, 7}, 1.0f);
    hidden.shown = false;
    noShadow.casts = false;
    CViewCharacter* shown[] = {&standing, &hidden, &noShadow};
    m_view->DrawShadows(shown);
    // Two lights: two silhouettes, each drawn without materials.
    EXPECT_EQ(standing.silhouettes, (std::vector<uint8_t>{0, 0}));
    EXPECT_TRUE(hidden.silhouettes.empty());
    EXPECT_TRUE(noShadow.silhouettes.empty());
    // The switch is turned off for the silhouettes and must be on again afterwards, or later draws
    // from the same queue would lose their materials.
    EXPECT_EQ(m_view->renderQueue.materialsEnabled, 1);
    EXPECT_GT(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u) << "the floor under the light receives";
}

}  // namespace

namespace {

// Stage 1 of the device: its stage states and its texture.
struct SStageOne {
    std::array<uint32_t, D3DTSS_COUNT> states;
    const void* texture;
    bool operator==(const SStageOne&) const = default;
};

// Stage 1 as each recorded draw found it, replayed from the calls onto what
// it was before them.
std::vector<SStageOne> StageOneAtDraws(const CRecordingDevice& device, SStageOne stage)
{
    std::vector<SStageOne> atDraws;
    for (const SDeviceCall& call : device.Calls()) {
        // The arguments are stage, state and value. A texture comes as the call's object instead,
        // so the two kinds of call are followed separately.
        if (call.call == EDeviceCall::SetTextureStageState && call.args[0] == 1)
            stage.states[call.args[1]] = call.args[2];
        else if (call.call == EDeviceCall::SetTexture && call.args[0] == 1)
            stage.texture = call.object;
        else if (call.call == EDeviceCall::DrawPrimitive || call.call == EDeviceCall::DrawIndexedPrimitive)
            atDraws.push_back(stage);
    }
    return atDraws;
}

// The screen mask darkens the shadows through stage 1; without a mask the
// receivers are drawn with stage 1 as it was when the view pushed its
// states. Either way stage 1 is back as it was once the shadows are done.
class ShadowStageOneTest : public FixedView3DTest {
protected:
    void Run(bool mask)
    {
        if (mask)
            WriteHall();
        else
            Write("db/Hall.db", Bytes(HallModel().SaveToBytes()));
        Start();
        ASSERT_EQ(m_view->hasShadowMask, mask);
        AttachRecorder();
        // Sends pending states to the device, so that the snapshot on the next line is what the
        // device really holds. StageOneAtDraws replays the later calls on top of it and would
        // start from a wrong stage otherwise.
        CDisplay::ApplyStates();
        const SStageOne pushed{m_device.State().stageStates[1], m_device.State().textures[1]};
        ASSERT_EQ(pushed.states[D3DTSS_COLOROP], uint32_t(D3DTOP_DISABLE));
        m_device.ClearCalls();
        CFakeCharacter standing({5, -1, 5}, 1.0f);
        CViewCharacter* shown[] = {&standing};
        m_view->DrawShadows(shown);
        const std::vector<SStageOne> atDraws = StageOneAtDraws(m_device, pushed);
        ASSERT_FALSE(atDraws.empty()) << "the floor receives";
        for (const SStageOne& stage : atDraws) {
            if (!mask) {
                EXPECT_EQ(stage, pushed);
                continue;
            }
            // Selecting the first argument with the current colour hands on the result of stage 0
            // unchanged, so the mask does not tint the shadow and can act through alpha alone.
            EXPECT_EQ(stage.texture, m_view->shadowMask.surface.Texture()->DeviceTexture());
            EXPECT_EQ(stage.states[D3DTSS_COLOROP], uint32_t(D3DTOP_SELECTARG1));
            EXPECT_EQ(stage.states[D3DTSS_COLORARG1], uint32_t(D3DTA_CURRENT));
        }
        // A disabled stage is sent as its two operations only: its arguments
        // may keep the mask's.
        CDisplay::ApplyStates();
        // Sent before looking, since states put back on the display's stack reach the device when
        // they are applied.
        const auto& after = m_device.State().stageStates[1];
        for (const D3DTEXTURESTAGESTATETYPE state :
             {D3DTSS_COLOROP, D3DTSS_ALPHAOP, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS})
            EXPECT_EQ(after[state], pushed.states[state]) << state;
        EXPECT_EQ(m_device.State().textures[1], pushed.texture);
    }
};

TEST_F(ShadowStageOneTest, WithoutAMaskStageOneStaysAsPushed) { Run(false); }

TEST_F(ShadowStageOneTest, TheMaskIsReadThroughStageOneAndStageOneIsRestored) { Run(true); }

}  // namespace

namespace {

// A character whose silhouette is a square facing the light, half its
// bounding sphere across, drawn in the world through the shadow camera.
class CSquareCharacter : public CFakeCharacter {
public:
    using CFakeCharacter::CFakeCharacter;
    void DrawInto(CRenderQueue& queue) override
    {
        // Takes its axes from the queue's camera, which must be set by then, so the square faces
        // whichever light is being drawn. Each half side is half the radius: a radius of 1 gives a
        // square of side 1.
        const CQuaternion turn = queue.camera->Node().WorldRotation();
        const C3DVector right = turn.Rotate({1, 0, 0}) * (0.5f * radius);
        const C3DVector down = turn.Rotate({0, 1, 0}) * (0.5f * radius);
        // Anticlockwise on the shadow camera's picture: the side that the
        // display's default culling keeps.
        const C3DVector corners[4] = {centre - right - down, centre - right + down, centre + right + down,
                                      centre + right - down};
        // The corners are already points in the world, so no model matrix may move them again.
        CDisplay::SetTransform(CRenderStates::kModelMatrix, CMatrix4());
        CDisplay::Begin(CDisplay::kTriangleFan);
        for (const C3DVector& corner : corners)
            CDisplay::Vertex3(&corner.x);
        CDisplay::End();
    }
};

// The shadows drawn on the OpenGL display over a grey screen: two
// characters stand on the floor, each under a shadow light of its own (the
// other light throws its shadow off the floor).
class ShadowPictureTest : public FixedView3DTest {
protected:
    static constexpr uint32_t kGrey = 0xFF808080;

    // The presented pixel of the floor point.
    uint32_t FloorPixel(const std::vector<uint32_t>& screen, const C3DVector& point) const
    {
        const CCamera* camera = m_scene->GetFrame();
        const C3DVector at = camera->ProjectToScreen(camera->Node().FromWorld(point));
        const int32_t x = int32_t(at.x), y = int32_t(at.y);
        const int32_t width = m_core->GetScreenWidth(), height = m_core->GetScreenHeight();
        EXPECT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << x << "," << y;
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return screen[size_t(y) * size_t(width) + size_t(x)];
    }

    std::vector<uint32_t> DrawShadowsOverGrey()
    {
        // Reported by hand because ASSERT macros cannot be used in a function that returns a
        // value. The empty picture then stops the caller.
        if (m_view->shadowLights.size() != 2u) {
            ADD_FAILURE() << "two shadow lights";
            return {};
        }
        // The left light is 8 above the floor and its character 1 above, so the shadow lands at x
        // = 1.5 - 0.5 * 8 / 7, about 0.93, close to the sampled x = 1. From the other light the
        // same character's shadow would land at 18.5 - 17.5 * 8 / 7 = -1.5, off the floor, which
        // starts at 0.
        m_view->shadowLights[0].node.SetPosition(CFrame::Root(), {1.5f, -8, 10.5f});
        m_view->shadowLights[1].node.SetPosition(CFrame::Root(), {18.5f, -8, 10.5f});
        CSquareCharacter left({1, -1, 10}, 1.0f), right({18, -1, 10}, 1.0f);
        CViewCharacter* shown[] = {&left, &right};
        // The display's state stacks as at start-up, whatever ran before,
        // over the whole screen.
        CDisplay::ResetStates();
        CDisplay::SetViewport(CViewport(0, 0, m_core->GetScreenWidth() - 1, m_core->GetScreenHeight() - 1));
        CDisplay::BeginScene();
        CDisplay::Clear(7, &kGrey, 1.0f, 0);
        // The depth write setting is made inside this push, so the pop takes it away again
        // together with anything else set in between.
        CDisplay::PushStates(false);
        CDisplay::SetDepthWrite(false);
        m_view->DrawShadows(shown);
        CDisplay::PopStates();
        CDisplay::EndScene();
        CDeviceSurface* back = CDisplay::GetRenderDevice()->GetBackBuffer();
        const int32_t width = m_core->GetScreenWidth(), height = m_core->GetScreenHeight();
        std::vector<uint32_t> screen(size_t(width) * size_t(height));
        D3DLOCKED_RECT locked;
        const RECT whole{0, 0, width, height};
        if (back->LockRect(&locked, &whole, D3DLOCK_READONLY) != D3D_OK)
            return {};
        // Copied row by row, because a locked row may be longer than width * 4 bytes.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&screen[size_t(y) * size_t(width)],
                        static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                        size_t(width) * 4);
        back->UnlockRect();
        // Alpha is forced to full, so that a pixel nothing has darkened compares equal to kGrey
        // whatever alpha the back buffer holds.
        for (uint32_t& pixel : screen)
            pixel |= 0xFF000000;
        return screen;
    }
    // Grey channel of a pixel.
    static int32_t Level(uint32_t pixel) { return int32_t(pixel & 0xFF); }
};

TEST_F(ShadowPictureTest, TheFloorDarkensUnderEachCharacterAndNotBesideIt)
{
    Write("db/Hall.db", Bytes(HallModel().SaveToBytes()));
    Start();
    ASSERT_NE(CDisplay::GetRenderDevice(), nullptr);
    ASSERT_FALSE(m_view->hasShadowMask);
    ASSERT_TRUE(m_view->renderTexture);
    const std::vector<uint32_t> screen = DrawShadowsOverGrey();
    ASSERT_FALSE(screen.empty());
    for (const float x : {1.0f, 18.0f}) {
        // The screen starts at 0x80, so the shadow has to take away more than half of it. Four
        // units further along z the pixel must be exactly the grey it was.
        EXPECT_LT(Level(FloorPixel(screen, {x, 0, 10})), 0x40) << "under the character at x " << x;
        EXPECT_EQ(FloorPixel(screen, {x, 0, 14}), kGrey) << "beside the character at x " << x;
    }
    EXPECT_EQ(FloorPixel(screen, {10, 0, 10}), kGrey) << "between them";
}

TEST_F(ShadowPictureTest, AnOpaqueMaskRegionKeepsTheShadowOff)
{
    Write("db/Hall.db", Bytes(HallModel().SaveToBytes()));
    // Opaque on the left half of the screen, clear on the right.
    STgaFixture mask;
    mask.width = mask.height = 64;
    // All texels are black and differ in alpha alone. The camera stands over x = 5, so the floor
    // at x = 1 falls on the left, opaque half and the floor at x = 18 on the right, clear half.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            mask.pixels.push_back(x < 32 ? 0xFF000000 : 0x00000000);
    Write("db/Dec1Hall_Shadow.tga", WriteTgaFixture(mask));
    Start();
    ASSERT_TRUE(m_view->hasShadowMask);
    const std::vector<uint32_t> screen = DrawShadowsOverGrey();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(FloorPixel(screen, {1, 0, 10}), kGrey) << "under the mask's opaque half";
    EXPECT_LT(Level(FloorPixel(screen, {18, 0, 10})), 0x40) << "under its clear half";
}

}  // namespace
