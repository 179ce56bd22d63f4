/*
 * Runs clickable zones over a fixed view and a panorama, from the plain hit test up to script
 * calls, cursors and scene changes. Most tests build zones with AddZone and play frames with
 * Frame, which moves the mouse, updates the zones in order and hands the hovered item's key on to
 * the next frame. A small script logs each call it gets, and TakeCalls reads and empties that log.
 * Leaving, entering and clicking are all worked out from the difference between two frames, so
 * nearly every test needs a first frame to set the scene.
 */
#include "framework/Mouse.h"
#include "items/FixedViewItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "tests/items/ItemFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kNoScript = -1;

// A zone over the screen rectangle left..right, top..bottom of a fixed view.
std::array<C3DVector, 4> ScreenQuad(float left, float top, float right, float bottom)
{
    // The corners run round the rectangle from the top left. In a fixed view x and y are screen
    // pixels and z stays 0.
    return {C3DVector{left, top, 0}, C3DVector{right, top, 0}, C3DVector{right, bottom, 0}, C3DVector{left, bottom, 0}};
}

class ZoneItemTest : public ItemTest {
public:
    ZoneItemTest()
    {
        // Each call is logged as name, over, clic: "A10;" is the mouse entering A, "A00;" leaving
        // it and "A11;" a click on it. The global answer is what the handler returns, so a test
        // can choose the script's reply to a click.
        AddScript("Scp\\Room.scp",
                  "ROOM = {}\n"
                  "calls = \"\"\n"
                  "answer = 1\n"
                  "function ROOM.ZoneClicNotify(name, over, clic)\n"
                  "  calls = calls .. name .. over .. clic .. \";\"\n"
                  "  return answer\n"
                  "end\n"
                  "function ROOM.SpriteNotify(name, over, clic)\n"
                  "  calls = calls .. \"sprite \" .. name .. over .. clic .. \";\"\n"
                  "end\n");
        m_roomScript = LoadScript("Scp\\Room.scp");
    }

    // A zone of the fixed-view scene over the given rectangle.
    CZoneItem& AddZone(const std::string& name, int32_t scriptId, const std::array<C3DVector, 4>& corners,
                       const std::string& targetScene = "Stairs", CItemScene* scene = nullptr)
    {
        // The fixture owns the zone on the heap, so the returned reference survives later AddZone
        // calls and swaps, and ends only when m_zones is cleared.
        auto zone = std::make_unique<CZoneItem>();
        zone->Create(name, corners, "Hall", targetScene, "Up", false, "", "");
        zone->SetBackground(&m_fixedView);
        zone->SetScriptId(scriptId);
        zone->SetNotify(true, scene ? scene : &m_scene);
        zone->SetScene(scene ? scene : &m_scene);
        m_zones.push_back(std::move(zone));
        return *m_zones.back();
    }

    // One frame of the scene: the mouse at x, y, the zones updated in order.
    void Frame(int32_t x, int32_t y, bool leftDown = false)
    {
        GetMouse().SetPosition(x, y);
        // The old button state is saved before the new one is written. A click needs the button up
        // in the last frame and down in this one, so the other order would hide every press.
        m_core->GetLastMouseButtons() = m_core->GetMouseButtons();
        m_core->GetMouseButtons()[0] = leftDown ? 1 : 0;
        // The cursor choice and the focus tag are claimed afresh in each frame by the first zone
        // that is hit.
        m_core->SetCursorChosen(false);
        m_core->GetFocusTag().clear();
        // Time advances by 40 for each zone, not for each frame, so two zones see 80 pass per
        // frame.
        for (const auto& zone : m_zones)
            zone->Update(m_time += 40);
        // The key of the hovered zone becomes the last one only after all zones ran, so each zone
        // in the loop can compare against the previous frame.
        m_core->GetLastFocusTag() = m_core->GetFocusTag();
    }

    // The script's record of its ZoneClicNotify and SpriteNotify calls, emptied.
    std::string TakeCalls()
    {
        // The log is read before it is emptied, so a test can also call this just to drop the
        // calls of its setup frames.
        const std::string calls = Global("calls");
        m_core->GetScriptManager().ExecuteString("calls = \"\"");
        return calls;
    }

    int32_t m_roomScript = -1;
    CFixedViewItem m_fixedView;
    // The default scene is a panorama without a script of its own; the zones get their script id
    // separately.
    CFakeScene m_scene{CItemScene::kPanorama, -1};
    std::vector<std::unique_ptr<CZoneItem>> m_zones;
    int32_t m_time = 0;
};

TEST_F(ZoneItemTest, FixedViewZoneHasItsLeftAndTopEdgesOnly)
{
    CZoneItem& zone = AddZone("Door", kNoScript, ScreenQuad(10, 10, 30, 30));
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // The right and bottom edges lie outside: with corners at 10 and 30, the pixels 10 to 29 hit
    // and 30 misses. Zones that share an edge therefore never both claim a pixel.
    const Case kCases[] = {
        {10, 10, true}, {29, 29, true}, {10, 29, true}, {20, 20, true}, {30, 20, false},
        {20, 30, false}, {9, 20, false}, {20, 9, false}, {-5, -5, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(zone.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ZoneItemTest, FixedViewCornersAreTruncatedTowardZero)
{
    // 10.9 becomes 10 and 20.9 becomes 20, so the zone covers 10 to 19. With rounding it would
    // start at 11 and the first check would fail.
    CZoneItem& zone = AddZone("Door", kNoScript, ScreenQuad(10.9f, 10.9f, 20.9f, 20.9f));
    EXPECT_TRUE(zone.HitTest(10, 10));
    EXPECT_FALSE(zone.HitTest(20, 15));
}

TEST_F(ZoneItemTest, ZoneNeverHitsWhenDisabledReleasedOrWithoutBackground)
{
    CZoneItem& disabled = AddZone("A", kNoScript, ScreenQuad(0, 0, 100, 100));
    disabled.Enable(false);
    EXPECT_FALSE(disabled.HitTest(50, 50));
    CZoneItem& released = AddZone("B", kNoScript, ScreenQuad(0, 0, 100, 100));
    released.Release();
    EXPECT_FALSE(released.HitTest(50, 50));
    CZoneItem& orphan = AddZone("C", kNoScript, ScreenQuad(0, 0, 100, 100));
    orphan.SetBackground(nullptr);
    EXPECT_FALSE(orphan.HitTest(50, 50));
}

TEST_F(ZoneItemTest, PanoramaZoneIsHitAlongTheCameraRayFromEitherSide)
{
    CWarpItem warp("Warp");
    // In a panorama the corners are points in space around the camera, here a square 20 wide at a
    // distance of 100.
    CZoneItem& zone = AddZone("Ahead", kNoScript,
                              {C3DVector{-10, -10, 100}, C3DVector{10, -10, 100}, C3DVector{10, 10, 100},
                               C3DVector{-10, 10, 100}});
    zone.SetBackground(&warp);
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    camera.Node().SetRotation(CFrame::Root(), CQuaternion());
    // The test pixels come from the camera's own projection, so they hold for any screen size. The
    // point at x = 50 lies well beyond the zone's edge at 10.
    const C3DVector centre = camera.ProjectToScreen({0, 0, 100});
    const C3DVector aside = camera.ProjectToScreen({50, 0, 100});
    const int32_t cx = int32_t(std::lround(centre.x));
    const int32_t cy = int32_t(std::lround(centre.y));
    EXPECT_TRUE(zone.HitTest(cx, cy));
    EXPECT_FALSE(zone.HitTest(int32_t(std::lround(aside.x)), int32_t(std::lround(aside.y))));

    // Turned half round, the camera looks away from the zone.
    camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, float(M_PI)));
    // The same pixel now casts its ray towards negative z. The zone must not be hit through the
    // back of the camera, though the full line through that pixel still crosses it.
    EXPECT_FALSE(zone.HitTest(cx, cy));
    CZoneItem& behind = AddZone("Behind", kNoScript,
                                {C3DVector{-10, 10, -100}, C3DVector{10, 10, -100}, C3DVector{10, -10, -100},
                                 C3DVector{-10, -10, -100}});
    behind.SetBackground(&warp);
    EXPECT_TRUE(behind.HitTest(cx, cy));
    // The panorama camera is shared, so its rotation is put back for the tests that follow.
    camera.Node().SetRotation(CFrame::Root(), CQuaternion());
}

TEST_F(ZoneItemTest, MovingFromOneZoneToTheNextLeavesOnceThenEnters)
{
    // The result must not depend on update order. When B is updated before A, B already sees A's
    // key from the last frame and reports the leave itself, and A must not report it again.
    for (const bool reversed : {false, true}) {
        m_zones.clear();
        AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
        AddZone("B", m_roomScript, ScreenQuad(100, 0, 200, 100));
        if (reversed)
            std::swap(m_zones[0], m_zones[1]);
        // The second pass must start with no zone hovered and an empty log, or the first pass
        // would leak into it.
        m_core->GetLastFocusTag().clear();
        TakeCalls();
        Frame(50, 50);
        Frame(60, 50);
        Frame(150, 50);
        Frame(160, 50);
        // No zone lies here, so nothing is entered and only B's leave is added.
        Frame(300, 300);
        EXPECT_EQ(TakeCalls(), "A10;A00;B10;B00;") << reversed;
    }
}

TEST_F(ZoneItemTest, ComingFromASpriteTellsTheSpriteLeave)
{
    AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
    // The first three characters of a key tell the kind of item and the rest is its name. SPW
    // sends the leave to SpriteNotify with the name Lamp, before A's own entry.
    m_core->GetLastFocusTag() = "SPWLamp";
    Frame(50, 50);
    EXPECT_EQ(TakeCalls(), "sprite Lamp00;A10;");
}

TEST_F(ZoneItemTest, ShortHoverKeyLeavesAnEmptyName)
{
    AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
    // Two characters are less than the prefix, so the name is empty and the leave is logged as
    // "00;". It goes to the zone handler, since the log has no "sprite" in front.
    m_core->GetLastFocusTag() = "ZC";
    Frame(50, 50);
    EXPECT_EQ(TakeCalls(), "00;A10;");
}

TEST_F(ZoneItemTest, FirstOfTwoOverlappingZonesTakesCursorAndEntry)
{
    // The zone added first is updated first and claims the frame; the one under it gets neither an
    // entry nor a cursor request.
    AddZone("Top", m_roomScript, ScreenQuad(0, 0, 100, 100));
    AddZone("Under", m_roomScript, ScreenQuad(0, 0, 100, 100));
    Frame(50, 50);
    EXPECT_EQ(TakeCalls(), "Top10;");
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{std::to_string(m_roomScript) + "|Top|SetCursor|0|9"}));
    EXPECT_EQ(m_core->GetLastFocusTag(), "ZCNTop");
}

TEST_F(ZoneItemTest, CursorOfZonesWithoutScriptMarksUnknownTargetsOnRequest)
{
    struct Case {
        const char* target;
        bool mark;
        int32_t cursor;
    };
    // Only an unknown target with marking switched on gives cursor 8, and the word is matched
    // without regard to case.
    const Case kCases[] = {
        {"Stairs", false, 9}, {"unknow", false, 9}, {"Stairs", true, 9}, {"unknow", true, 8}, {"UNKNOW", true, 8},
    };
    for (const Case& c : kCases) {
        m_zones.clear();
        CZoneItem::SetMarkUnknownTargets(c.mark);
        AddZone("A", kNoScript, ScreenQuad(0, 0, 100, 100), c.target);
        // Starting from 0 proves that the zone set the cursor in this pass and that it was not
        // left over from the case before.
        m_core->SetCurCursor(0);
        Frame(50, 50);
        EXPECT_EQ(m_core->GetCurrentCursor(), c.cursor) << c.target << c.mark;
    }
}

TEST_F(ZoneItemTest, ZonesOffOrInputOffIgnoreTheMouseAndAHoveredZoneLeaves)
{
    AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
    Frame(50, 50);
    TakeCalls();
    FlushActions();
    // Interactivity is one switch for all zones. Turning it off while A is hovered still gives the
    // leave, so the script is not left believing the mouse is there, but the press in the same
    // frame does nothing.
    CZoneItem::SetInteractive(false);
    Frame(50, 50, true);
    EXPECT_EQ(TakeCalls(), "A00;");
    EXPECT_TRUE(FlushActions().empty());
    EXPECT_EQ(m_core->GetLastFocusTag(), "");

    CZoneItem::SetInteractive(true);
    // The last focus tag is already empty here, so no leave is due, and neither the hover nor the
    // press gets through.
    m_core->GetInputSwitch().Set(false);
    Frame(50, 50);
    Frame(50, 50, true);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(m_core->sceneChanges.empty());
    m_core->GetInputSwitch().Set(true);
}

TEST_F(ZoneItemTest, HiddenZoneIsNotHovered)
{
    CZoneItem& zone = AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
    zone.SetVisible(false);
    Frame(50, 50);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(m_core->GetLastFocusTag(), "");
}

// Scene type x script present x script's answer.
TEST_F(ZoneItemTest, ClickMatrix)
{
    struct Case {
        int32_t sceneType;
        bool script;
        const char* answer;
        const char* sceneChange;
        const char* defaults;
    };
    // In a panorama the scene changes only when the script answers 1, and without a script nothing
    // happens. In a 3D scene it is the reverse: an answer of 1 means the script dealt with the
    // click, while 0, nil or no script runs the default handler. That handler gets the zone's name
    // first when there is a script, and a trailing nil when there is none.
    const Case kCases[] = {
        {CItemScene::kPanorama, false, "1", "", ""},
        {CItemScene::kPanorama, true, "1", "Hall|Stairs|Up", ""},
        {CItemScene::kPanorama, true, "0", "", ""},
        {CItemScene::kPanorama, true, "nil", "", ""},
        {CItemScene::k3D, false, "1", "", "(Hall,Stairs,Up,nil)"},
        {CItemScene::k3D, true, "1", "", ""},
        {CItemScene::k3D, true, "0", "", "(A,Hall,Stairs,Up)"},
        {CItemScene::k3D, true, "nil", "", "(A,Hall,Stairs,Up)"},
    };
    for (const Case& c : kCases) {
        const std::string label = std::to_string(c.sceneType) + " " + std::to_string(c.script) + " " + c.answer;
        m_zones.clear();
        m_core->sceneChanges.clear();
        m_core->GetScriptManager().ExecuteString(("defaults = \"\" answer = " + std::string(c.answer)).c_str());
        CFakeScene scene(c.sceneType, c.script ? m_roomScript : kNoScript);
        AddZone("A", scene.GetScriptId(), ScreenQuad(0, 0, 100, 100), "Stairs", &scene);
        // This frame enters the zone with the button up, so that the next one is a press edge. Its
        // "A10;" is dropped to leave only the click in the log.
        Frame(50, 50);
        TakeCalls();
        Frame(50, 50, true);
        EXPECT_EQ(TakeCalls(), c.script ? "A11;" : "") << label;
        EXPECT_EQ(m_core->sceneChanges.empty() ? "" : m_core->sceneChanges[0], c.sceneChange) << label;
        EXPECT_EQ(Global("defaults"), c.defaults) << label;
        // The click uses up the button in every case, even when nothing came of it, so nothing
        // updated later in the frame sees the same press.
        EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << label;
    }
}

TEST_F(ZoneItemTest, ClickOnlyOnThePressEdge)
{
    AddZone("A", m_roomScript, ScreenQuad(0, 0, 100, 100));
    // The button goes down outside the zone and is held while the mouse moves in. The zone is
    // entered, but with the button already down in the last frame there is no click, although the
    // script would answer 1.
    Frame(200, 200, true);
    Frame(50, 50, true);
    EXPECT_EQ(TakeCalls(), "A10;");
    EXPECT_TRUE(m_core->sceneChanges.empty());
}

TEST_F(ZoneItemTest, ClickOnAZoneWithATransitionStartsIt)
{
    // AddZone always creates zones without a transition, so this one is built by hand. The true
    // flag and the last two names make the click start a transition instead of a plain scene
    // change.
    auto& zone = *m_zones.emplace_back(std::make_unique<CZoneItem>());
    zone.Create("Gate", ScreenQuad(0, 0, 100, 100), "Garden", "Pond", "North", true, "Walk", "Gate.hnm");
    zone.SetBackground(&m_fixedView);
    zone.SetScriptId(m_roomScript);
    zone.SetScene(&m_scene);
    Frame(50, 50);
    Frame(50, 50, true);
    EXPECT_EQ(m_core->ZoneTransition(), "Garden|Pond|North|Gate.hnm|Walk");
    EXPECT_TRUE(m_core->sceneChanges.empty());
}

// Names from level files reach the default handler as values: quotes and
// backslashes arrive as they are and run nothing.
TEST_F(ZoneItemTest, NamesReachTheDefaultHandlerIntact)
{
    // Pasted into script source, this name would close its string after x, overwrite defaults and
    // comment out the rest of the line. The check passes only if the names travel as values.
    const std::string hostile = "x\") defaults = \"hacked\" --\\";
    CFakeScene scene(CItemScene::k3D, kNoScript);
    auto& zone = *m_zones.emplace_back(std::make_unique<CZoneItem>());
    zone.Create("Z", ScreenQuad(0, 0, 100, 100), hostile, "a\\\"b", "'", false, "", "");
    zone.SetBackground(&m_fixedView);
    zone.SetScene(&scene);
    Frame(50, 50);
    Frame(50, 50, true);
    EXPECT_EQ(Global("defaults"), "(" + hostile + ",a\\\"b,',nil)");
}

TEST_F(ZoneItemTest, FixedViewAsksForTheNeutralCursorWithoutTakingIt)
{
    m_fixedView.Create("View", "Pics\\Room.jpg", 0, 0, 640, 480);
    // A cursor other than 8 is set first, so that the change is seen.
    m_core->SetCurCursor(3);
    m_fixedView.Update(10);
    EXPECT_EQ(m_core->GetCurrentCursor(), 8);
    // The choice stays open, so a zone updated after the background can still put its own cursor
    // in place of the neutral one.
    EXPECT_FALSE(m_core->IsCursorChosen());
    m_fixedView.SetScriptId(m_roomScript);
    m_fixedView.SetNotify(true, &m_scene);
    m_fixedView.Update(20);
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{std::to_string(m_roomScript) + "|View|SetCursor|0|8"}));
    EXPECT_FALSE(m_fixedView.IsInside(10, 10));
}

TEST_F(ZoneItemTest, BackgroundPathDropsDriveAndExtension)
{
    struct Case {
        const char* file;
        const char* path;
    };
    // Only the drive letter and colon go; the backslash after them stays. A dot counts as an
    // extension only in the last part of the path, so Pics.v2 is kept whole.
    const Case kCases[] = {
        {"C:\\Pics\\Room.jpg", "\\Pics\\Room"}, {"Pics\\Room.jpg", "Pics\\Room"}, {"Room", "Room"},
        {"Pics.v2\\Room", "Pics.v2\\Room"},     {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CFixedViewItem::BackgroundPathOf(c.file), c.path) << c.file;
}

}  // namespace
