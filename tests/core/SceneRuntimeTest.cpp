/*
 * Runs active scenes through updates, draws, camera moves and main loop steps, and compares the
 * order in which their items are called. Test items add their name and the call to one shared
 * list, which Events empties as it reads it. A test therefore selects a decor and a scene, throws
 * away the events of the activation, and then triggers the step it wants to see. The camera tests
 * build frames from a small database instead and read positions and rotations back from the
 * camera.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/SceneDatabase.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "sound/SoundManagerEx.h"
#include "tests/core/LevelFixture.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <utility>

namespace {

// Takes the events recorded so far and leaves the shared list empty. Calling it without using the
// result discards what came before the step under test.
std::vector<std::string> Events()
{
    std::vector<std::string> events = TestItemEvents();
    TestItemEvents().clear();
    return events;
}

// Gives the events expected from one update, such as "Hero:Update 1000", in the order of the
// names. No names give an empty list, which stands for an update that reached no item.
std::vector<std::string> UpdatesAt(int32_t time, std::initializer_list<const char*> names)
{
    std::vector<std::string> events;
    for (const char* name : names)
        events.push_back(std::string(name) + ":Update " + std::to_string(time));
    return events;
}

// Fills in only the name and position; the other fields keep their defaults.
DbNodeRecord Node(const std::string& name, C3DVector position)
{
    DbNodeRecord node;
    node.name = name;
    node.position = position;
    return node;
}

}  // namespace

TEST_F(ActiveLevelTest, UpdateRunsThePanoramaThenTheItemsInTheirOrder)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    // Drops what the items recorded while the scene was activated.
    Events();
    Scene("Warp_1")->Update(1000);
    EXPECT_EQ(Events(), UpdatesAt(1000, {"Pano", "Hero", "Guard", "Fire", "North", "Door"}));
}

TEST_F(ActiveLevelTest, SceneClockPausesAndSteps)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    CScene* scene = Scene("Warp_2");
    struct Tick {
        const char* action;
        int32_t time;
        int32_t seen;  // -1: the items are not updated
    };
    // The update at which the pause is set still runs at its own time, 2000, where the scene clock
    // then stops. The step moves it to 2100 for one update. After resuming at 7100 the clock goes
    // on from 2100, so the scene is now 5000 behind and 8000 is seen as 3000.
    const Tick ticks[] = {
        {"", 1000, 1000},      {"pause", 2000, 2000}, {"", 3000, -1},   {"step 100", 4000, 2100},
        {"", 5000, -1},        {"resume", 7100, 2100}, {"", 8000, 3000},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.time);
        const std::string action = tick.action;
        if (action == "pause")
            scene->SetPause(true);
        else if (action == "resume")
            scene->SetPause(false);
        else if (action == "step 100")
            scene->Step(100);
        // Emptied after the action and just before the update, so only calls made by Update are
        // compared.
        Events();
        scene->Update(tick.time);
        const std::vector<std::string> events = Events();
        if (tick.seen < 0)
            EXPECT_EQ(events, UpdatesAt(tick.time, {}));
        else
            EXPECT_EQ(events, UpdatesAt(tick.seen, {"Hero", "Torch", "Exit"}));
    }
}

TEST_F(ActiveLevelTest, SoftwarePanoramaDrawingOrder)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    Events();
    Scene("Warp_1")->Draw();
    // The sprite is painted before the panorama and the remaining item after it. Hero, Guard and
    // the view get no drawing call here, although they are updated.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Fire:OnPrePaint", "Fire:OnPaint", "Pano:OnPaint", "Door:OnPaint"}));
}

TEST_F(ActiveLevelTest, ThreeDDrawingOrderAndTypeOneDrawsNothing)
{
    ASSERT_TRUE(m_core->SetCurDecor("Garden"));
    ASSERT_TRUE(m_core->SetCurScene("Lawn"));
    CScene* lawn = m_core->GetCurScene();
    Events();
    lawn->Draw();
    // The view encloses the drawing: its OnPaint comes first and its OnPostPaint last. In between,
    // an item's OnPrePaint comes directly before its own OnPaint, unlike the panorama scenes,
    // where the sprites are prepared together.
    EXPECT_EQ(Events(), (std::vector<std::string>{"View:OnPaint", "B:OnPrePaint", "B:OnPaint", "A:OnPrePaint", "A:OnPaint",
                                                  "S:OnPrePaint", "S:OnPaint", "Z:OnPaint", "View:OnPostPaint"}));
    ASSERT_TRUE(m_core->SetCurScene("Shed"));
    Events();
    // Ignored items are removed by the scene's drawing. This scene draws nothing, so Box is still
    // there afterwards and still gets its updates.
    m_core->AddIgnoredItem("Box");
    m_core->GetCurScene()->Draw();
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(m_core->FindItem("Box"));
    m_core->GetCurScene()->Update(10);
    EXPECT_EQ(Events(), UpdatesAt(10, {"Pano", "Box"}));
}

TEST_F(ActiveLevelTest, ThreeDCameraIsLookedUpOncePerActivation)
{
    ASSERT_TRUE(m_core->SetCurDecor("Garden"));
    ASSERT_TRUE(m_core->SetCurScene("Lawn"));
    CScene* lawn = m_core->GetCurScene();
    CDecor* garden = m_core->GetCurDecor();
    EXPECT_EQ(lawn->GetFrame(), nullptr);
    // Without a camera of its own, the scene falls back to the shared default frame, so callers
    // get a valid reference in either case.
    EXPECT_EQ(&lawn->GetCameraFrame(), &CScene::DefaultFrame());
    CSceneDatabase database;
    // The two names differ only in case. The scene must get the one spelled exactly like itself,
    // and "LAWN" must match neither.
    database.cameras["Lawn"].name = "Lawn";
    database.cameras["Lawn"].position = {0, 0, -100};
    database.cameras["lawn"].name = "lawn";
    garden->BuildFrames(database);
    // The frames were built after the scene had looked for its camera, so it still has none.
    // Selecting the scene again repeats the search.
    EXPECT_EQ(lawn->GetFrame(), nullptr);
    ASSERT_TRUE(m_core->SetCurScene("Lawn"));
    CCamera* camera = lawn->GetFrame();
    ASSERT_EQ(camera, garden->FindCamera("Lawn"));
    EXPECT_EQ(camera->Name(), "Lawn");
    EXPECT_EQ(camera->NearDistance(), 50.0f);
    EXPECT_EQ(camera->FarDistance(), 50000.0f);
    EXPECT_EQ(camera->Width(), m_core->GetScreenWidth());
    EXPECT_EQ(&lawn->GetCameraFrame(), &camera->Node());
    EXPECT_EQ(garden->FindCamera("LAWN"), nullptr);
}

TEST_F(ActiveLevelTest, WarpFrameNames)
{
    ASSERT_TRUE(m_core->SetCurDecor("Tower"));
    CDecor* tower = m_core->GetCurDecor();
    CSceneDatabase database;
    database.hierarchy["a"] = Node("WARP007", {1, 2, 3});
    database.hierarchy["b"] = Node("warp1234", {4, 5, 6});
    database.hierarchy["c"] = Node("Warp1234", {7, 8, 9});
    tower->BuildFrames(database);
    struct Case {
        const char* scene;
        C3DVector position;
    };
    // The scene's number is padded to at least three digits, so Warp_7 finds WARP007 and Warp_1234
    // keeps its four. Case does not matter for a match, and of the two frames for 1234 the one
    // spelled Warp1234 is used. Roof has no number and gets the origin.
    const Case cases[] = {{"Warp_7", {1, 2, 3}}, {"Warp_1234", {7, 8, 9}}, {"Roof", {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(m_core->SetCurScene(c.scene));
        const C3DVector position = tower->GetWarpFrame().WorldPosition();
        EXPECT_EQ(position.x, c.position.x);
        EXPECT_EQ(position.y, c.position.y);
        EXPECT_EQ(position.z, c.position.z);
    }
}

TEST_F(ActiveLevelTest, SetViewTurnsTheCameraAndPlacesItAtTheWarpFrame)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    // A position that belongs to no frame, so that a camera left in place can be told from one
    // that was moved.
    camera.Node().SetPosition(CFrame::Root(), {5, 5, 5});
    EXPECT_FALSE(m_core->SetCameraView("South", true));
    EXPECT_NE(Log().find("Erreur( CScene \\ View ):Erreur view introuvable !"), std::string::npos);
    EXPECT_EQ(camera.Node().WorldPosition().x, 5.0f);
    // The view exists, so the call succeeds even without a warp frame; the lack is only logged.
    EXPECT_TRUE(m_core->SetCameraView("North", true));
    EXPECT_NE(Log().find("Erreur( CScene \\ SetView ):frame du warp introuvable !"), std::string::npos);
    CSceneDatabase database;
    database.hierarchy["w"] = Node("warp001", {10, 20, 30});
    m_hall->BuildFrames(database);
    // With false the view is settled as soon as the call returns, while with true it is still
    // unsettled. The camera is placed at the warp frame either way.
    EXPECT_TRUE(m_core->SetCameraView("North", false));
    EXPECT_EQ(camera.Node().WorldPosition().y, 20.0f);
    EXPECT_TRUE(Scene("Warp_1")->IsViewSettled());
    EXPECT_TRUE(m_core->SetCameraView("North", true));
    EXPECT_FALSE(Scene("Warp_1")->IsViewSettled());
}

TEST_F(ActiveLevelTest, SetCameraChangesOnlyTheRotationAndFieldOfView)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CScene* scene = m_core->GetCurScene();
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    camera.Node().SetPosition(CFrame::Root(), {1, 1, 1});
    // With this value as y and w, the quaternion is a turn of 90 degrees about the y axis.
    const float half = std::sqrt(0.5f);
    scene->SetCamera({0, half, 0, half}, {9, 9, 9}, 1.0f);
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0;
    // The position passed to SetCamera does not reach the camera, which stays at 1. It goes to the
    // target node instead, where 9 is found.
    scene->GetCamera(rotation, position, fieldOfView);
    EXPECT_EQ(fieldOfView, 1.0f);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_NEAR(rotation.y, half, 1e-6);
    EXPECT_EQ(CWarpItem::GetTargetNode().WorldPosition().x, 9.0f);
}

// A scene change that restores the orientation moves the camera only when
// an orientation was saved; with none the camera keeps its own rotation.
TEST_F(ActiveLevelTest, RestoringAnOrientationNeverSavedLeavesTheCamera)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    const float half = std::sqrt(0.5f);
    const CQuaternion turned{0, half, 0, half};
    camera.Node().SetRotation(CFrame::Root(), turned);
    // The change is only requested here and carried out by MainLoop, so the restore flag can still
    // be set in between.
    m_core->ChangeScene("Hall", "Warp_2", "");
    m_core->SetRestoreOrientation(true);
    EXPECT_EQ(m_core->MainLoop(), 1);
    CQuaternion rotation = camera.Node().WorldRotation();
    EXPECT_NEAR(rotation.y, half, 1e-6);
    EXPECT_NEAR(rotation.w, half, 1e-6);
    EXPECT_FALSE(m_core->IsCameraChangeRequested());
    EXPECT_EQ(Log().find("Erreur pas de level courant"), std::string::npos);

    // A saved orientation is applied.
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    // The saved orientation lives in Lua globals. The values are the identity rotation, which
    // differs from the turned camera, so a restore that was left out would be noticed.
    const std::pair<const char*, double> saved[] = {
        {"CurViewQuaternion0", 0}, {"CurViewQuaternion1", 0}, {"CurViewQuaternion2", 0},
        {"CurViewQuaternion3", 1}, {"CurViewTranslation0", 0}, {"CurViewTranslation1", 0},
        {"CurViewTranslation2", 0}, {"CurViewFOV", 1.0}};
    for (const auto& [name, value] : saved) {
        lua_pushnumber(L, value);
        lua_setglobal(L, name);
    }
    m_core->ChangeScene("Hall", "Warp_1", "");
    m_core->SetRestoreOrientation(true);
    EXPECT_EQ(m_core->MainLoop(), 1);
    rotation = camera.Node().WorldRotation();
    EXPECT_NEAR(rotation.y, 0.0f, 1e-6);
    EXPECT_NEAR(rotation.w, 1.0f, 1e-6);
}

TEST_F(ActiveLevelTest, ResetFocusOnAGoneItemClearsTheRequest)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    // The tag names an item that the scene does not have. The request has to be cleared all the
    // same, or it would be tried again at each update.
    m_core->GetLastFocusTag() = "SPWGhost";
    m_core->SetResetFocus(true);
    m_core->GetFocusTag() = "ZCNDoor";
    m_core->GetCurScene()->Update(100);
    EXPECT_FALSE(m_core->IsResetFocusRequested());
    // The last frame's tag becomes the current one's, emptied before the items ran.
    EXPECT_EQ(m_core->GetLastFocusTag(), "");
    EXPECT_EQ(m_core->GetFocusTag(), "");
}

TEST_F(ActiveLevelTest, DecorUpdateRunsTheActiveSceneAndTheSounds)
{
    CDecor* tower = m_core->GetCurLevel()->FindDecor("Tower");
    // With no current scene, the update logs an error and returns without touching an item.
    tower->UnActivate();
    tower->Update(5);
    EXPECT_NE(Log().find("Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !"), std::string::npos);
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    Events();
    m_hall->Update(700);
    EXPECT_EQ(Events(), UpdatesAt(700, {"Hero", "Torch", "Exit"}));
    EXPECT_GE(m_hall->GetSoundManager()->GetLastUpdate(), 0);
    // The scene is still the decor's current one but no longer active, so the decor's update must
    // pass it by.
    Scene("Warp_2")->UnActivate();
    m_hall->Update(800);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ActiveLevelTest, TakingAnEmptyListKeepsTheCarriedSlots)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    // Both 3D items have been taken or deleted, which leaves two empty slots.
    ASSERT_EQ(m_hall->GetCarriedItems(), (std::vector<CItem*>{nullptr, nullptr}));
    m_hall->TakeItems({});
    EXPECT_EQ(m_hall->GetCarriedItems(), (std::vector<CItem*>{nullptr, nullptr}));
    // The search has to step over null slots, as there is nothing else in the list here.
    EXPECT_EQ(m_hall->RemoveItemByName("Hero"), nullptr);
}

namespace {

// Repeats the level setup with hardware rendering on, through the hook that adds lines to the
// options.
class HardwareLevelTest : public ActiveLevelTest {
protected:
    std::string ExtraOptions() const override { return "bUseHardware=1\n"; }
};

}  // namespace

// The cursor surfaces go with the old device at a display reset and are made
// again on the new one.
TEST_F(HardwareLevelTest, ADisplayResetMakesTheCursorSurfacesAgain)
{
    ASSERT_NE(m_core->GetCursorSurface(32), nullptr);
    m_core->RequestResetDisplay();
    m_core->RunCommandQueue();
    EXPECT_NE(m_core->GetCursorSurface(32), nullptr);
}

TEST_F(HardwareLevelTest, HardwarePanoramaDrawingOrder)
{
    ASSERT_TRUE(m_core->IsRenderHardware());
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    auto* warp = dynamic_cast<CWarpItem*>(m_core->GetCurScene()->GetBackground());
    ASSERT_TRUE(warp);
    // A value other than 0 beforehand makes it visible that Draw clears the counter.
    warp->FrameCounters().fill(7);
    Events();
    m_core->GetCurScene()->Draw();
    // On hardware the panorama is painted before everything else and there is no OnPrePaint; the
    // 3D items follow, then the sprite and the other item. The software order has the sprite ahead
    // of the panorama.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Pano:OnPaint", "Guard:OnPaint", "Hero:OnPaint", "Fire:OnPaint",
                                                  "Door:OnPaint"}));
    EXPECT_EQ(warp->FrameCounters()[9], 0u);
}

TEST_F(ActiveLevelTest, SpritesAreDrawnFromTheFarthestAndUpdatedFromTheNearest)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CScene* scene = m_core->GetCurScene();
    CWarpItem::GetPanoramaCamera().Node().SetPosition(CFrame::Root(), {0, 0, 0});
    std::unique_ptr<CSpwItem> far(MakeTestSpwItem("Far", "spw\\far.spw"));
    std::unique_ptr<CSpwItem> film(MakeTestSpwItem("Film", "hnm\\film.hnm"));
    // With the camera at the origin, the distances are 100 for Far, 50 for Film and 10 for Fire.
    far->Node().SetPosition(CFrame::Root(), {0, 0, 100});
    film->Node().SetPosition(CFrame::Root(), {0, 0, 50});
    static_cast<CSpwItem*>(m_core->FindItem("Fire"))->Node().SetPosition(CFrame::Root(), {0, 10, 0});
    scene->AddSpwItem(far.get());
    scene->AddSpwItem(film.get());
    Events();
    scene->Draw();
    // Preparation runs from the nearest sprite to the farthest, 10, 50, 100, and painting runs the
    // other way. Film leaves that order: it is painted after the panorama, between the sprites and
    // Door.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Fire:OnPrePaint", "Film:OnPrePaint", "Far:OnPrePaint", "Far:OnPaint",
                                                  "Fire:OnPaint", "Pano:OnPaint", "Film:OnPaint", "Door:OnPaint"}));
    scene->Update(10);
    const std::vector<std::string> updates = Events();
    // Fire at 10 is updated before Far at 100. Film at 50 does not come between them but is
    // updated last, after Door.
    EXPECT_EQ(updates, (std::vector<std::string>{"Pano:Update 10", "Hero:Update 10", "Guard:Update 10", "Fire:Update 10",
                                                 "Far:Update 10", "North:Update 10", "Door:Update 10", "Film:Update 10"}));
    // The scene keeps pointers to the added items: it forgets them before they go.
    scene->ReleaseItems(true);
}
