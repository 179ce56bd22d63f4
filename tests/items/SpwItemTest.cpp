/*
 * Drives items frame by frame over hand-made animation blocks and compares the frames, phases and
 * script notifications that come out. No sprite file is read: SetAnimations is simply told that
 * there are 8 frames. Time is simulated, one frame duration per update, and a Lua script collects
 * the notifications in the global "notes", which tests empty just before the part they check.
 * Later fixtures add a scene with several items, in which one item's loop end can start an idle
 * animation on another. The last tests go through automaton files and the script functions.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "framework/ByteReader.h"
#include "core/CoreScriptLink.h"
#include "items/SpwItem.h"
#include "script/ScriptFunction.h"
#include "items/TicTable.h"
#include "platform/Random.h"
#include "tests/items/ItemFixture.h"

#include <gtest/gtest.h>

namespace {

// One frame at 15 frames per second: 1000 / 15 rounded down to whole milliseconds. A step of this
// size moves an item by one frame.
constexpr int32_t kFrame = 66;

// A scene script that writes down every animation notification as
// "item anim start loop end;" with 1 and 0.
const char* const kRoomScript =
    "ROOM = {}\n"
    "notes = \"\"\n"
    "function Bit(value) if value == nil or value == 0 then return \"0\" end return \"1\" end\n"
    "function ROOM.SpriteAnimNotify(item, anim, s, l, e)\n"
    "  notes = notes .. item .. \" \" .. anim .. \" \" .. Bit(s) .. Bit(l) .. Bit(e) .. \";\"\n"
    "end\n"
    "function ROOM.ActionNotify(name, action, a, b)\n"
    "  notes = notes .. action .. \" \" .. name .. \";\"\n"
    "end\n";

// The parts never share a frame: start is 0 to 1, loop 2 to 3 and end 4 to 5. A frame number in a
// trace therefore also tells its part.
SpwAnim Anim(bool start, bool loop, bool end, int32_t loopCount, bool notify = false)
{
    SpwAnim anim;
    anim.hasStart = start;
    anim.startFirst = 0;
    anim.startLast = 1;
    anim.hasLoop = loop;
    anim.loopFirst = 2;
    anim.loopLast = 3;
    anim.loopCount = loopCount;
    anim.hasEnd = end;
    anim.endFirst = 4;
    anim.endLast = 5;
    anim.notifyStart = anim.notifyLoop = anim.notifyEnd = notify;
    return anim;
}

// Holds one item, the block it plays from and the simulated time. The item works on m_block
// itself, so a test can change an animation there after creating the item.
class SpwItemTest : public ItemTest {
protected:
    SpwItemTest()
    {
        AddScript("Scp\\Room.scp", kRoomScript);
        m_scriptId = LoadScript("Scp\\Room.scp");
        // The frame rate and the tic table are shared between tests, so each test starts by
        // resetting them.
        CSpwItem::SetFPS(CSpwItem::kDefaultFps);
        CTicTable::Get().Clear();
        CTicTable::Get().SetStartAllowed(true);
    }

    // An item over a file of 8 frames, its clock started at time 0.
    CSpwItem& Item(const std::string& file = "Anim\\abxc.spw")
    {
        // Replaces the previous item, so a reference from an earlier call is no longer valid.
        m_item = std::make_unique<CSpwItem>("Torch", file);
        m_item->SetScriptId(m_scriptId);
        m_item->SetAnimations(m_block, 8);
        return *m_item;
    }

    // Frame and phase after each of the updates, one frame duration apart.
    std::string Run(int32_t updates)
    {
        // m_time is kept between calls, so consecutive runs form one timeline.
        std::string trace;
        for (int32_t i = 0; i < updates; ++i) {
            m_item->Update(m_time);
            m_time += kFrame;
            const SpwAnim* anim = m_item->GetCurrentAnimation();
            // Phases are 1 for start, 2 for loop and 3 for end; 0 stands for an animation without
            // parts.
            trace += anim ? std::to_string(anim->currentFrame) + "/" + std::to_string(anim->phase) + " " : "- ";
        }
        return trace;
    }

    int32_t m_scriptId = -1;
    int32_t m_time = 0;
    // Declared before m_item, so it is destroyed after the item that plays from it.
    SpwItemBlock m_block;
    std::unique_ptr<CSpwItem> m_item;
};

// ---- Playing animations ----------------------------------------------------------

struct Parts {
    bool start, loop, end;
    int32_t loopCount;
    bool notify;
};

struct Scenario {
    const char* what;
    Parts parts;
    int32_t updates;
    const char* trace;
    const char* notes;
};

// In the first case the first update only starts the clock, so frame 0 shows twice. Then come
// frame 1, three passes over 2 and 3, the end frames 4 and 5, and at the twelfth update nothing.
TEST_F(SpwItemTest, AnimationScenarios)
{
    // Loop notifications mark a return to the loop's first frame: three passes that then end give
    // two of them. The endless loop returns three times in eight updates and gives three.
    const Scenario kCases[] = {
        {"start, loop 3, end", {true, true, true, 3, false}, 12,
         "0/1 0/1 1/1 2/2 3/2 2/2 3/2 2/2 3/2 4/3 5/3 - ", ""},
        {"loop 3 with notifications", {false, true, false, 3, true}, 9,
         "2/2 2/2 3/2 2/2 3/2 2/2 3/2 - - ", "Torch Walk 010;Torch Walk 010;"},
        {"endless loop", {false, true, false, -1, true}, 8, "2/2 2/2 3/2 2/2 3/2 2/2 3/2 2/2 ",
         "Torch Walk 010;Torch Walk 010;Torch Walk 010;"},
        {"end part only, notified", {false, false, true, 0, true}, 5, "4/3 4/3 5/3 - - ", "Torch Walk 001;"},
        {"no part", {false, false, false, 0, false}, 2, "0/0 0/0 ", ""},
        {"loop count 0 ends after one pass", {false, true, true, 0, false}, 6, "2/2 2/2 3/2 4/3 5/3 - ", ""},
    };
    for (const Scenario& c : kCases) {
        m_block.animations.clear();
        m_block.animations["Walk"] =
            Anim(c.parts.start, c.parts.loop, c.parts.end, c.parts.loopCount, c.parts.notify);
        // A fresh item for each case, so that neither the clock nor the playing animation carries
        // over.
        Item();
        m_time = 0;
        AddScript("Scp\\Room.scp", kRoomScript);
        m_item->PlayAnim("Walk", -1, true);
        // Emptied after PlayAnim, so only notifications from the updates are compared.
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_pushstring(L, "");
        lua_setglobal(L, "notes");
        EXPECT_EQ(Run(c.updates), c.trace) << c.what;
        EXPECT_EQ(Global("notes"), c.notes) << c.what;
    }
}

TEST_F(SpwItemTest, EndFallsBackToTheFirstDefaultAnimation)
{
    m_block.animations["Walk"] = Anim(false, false, true, 0);
    m_block.animations["Idle"] = Anim(false, true, false, -1);
    m_block.animations["Idle"].isDefault = true;
    Item().PlayAnim("Walk", -1, true);
    // Walk shows 4, 4 and 5, and at the fourth update it is over. With no default animation the
    // item would be left without one.
    Run(4);
    EXPECT_EQ(m_item->GetCurrentAnim(), "Idle");
}

TEST_F(SpwItemTest, StartFrameIsTriedAgainstTheFirstPartOnly)
{
    m_block.animations["Walk"] = Anim(true, true, false, -1);
    Item();
    // Frame 3 belongs to the loop, but Walk begins with its start part, 0 to 1. The request is
    // dropped and play begins at 0, and the call still succeeds.
    EXPECT_TRUE(m_item->PlayAnim("Walk", 3, true));
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 0);
    EXPECT_TRUE(m_item->PlayAnim("Walk", 1, true));
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 1);
    // An unknown name fails and also ends the animation that was playing.
    EXPECT_FALSE(m_item->PlayAnim("Run", -1, true));
    EXPECT_EQ(m_item->GetCurrentAnimation(), nullptr);
}

TEST_F(SpwItemTest, StopAnimNotifiesStartLoopEndInOrder)
{
    m_block.animations["Walk"] = Anim(false, false, true, 0, true);
    Item().PlayAnim("Walk", -1, true);
    Run(3);
    // Counted from the start of the current part: frame 5 is one past the end part's first frame,
    // 4.
    EXPECT_EQ(m_item->GetCurrentAnimFrame(), 1);
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_pushstring(L, "");
    lua_setglobal(L, "notes");
    // Returns how far into its part the animation was. All three notifications are sent although
    // Walk only has an end part, because its three notify flags are set.
    EXPECT_EQ(m_item->StopAnim(), 1);
    EXPECT_EQ(Global("notes"), "Torch Walk 100;Torch Walk 010;Torch Walk 001;");
    EXPECT_EQ(m_item->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(m_item->StopAnimSilently(), 0);
}

// A notification handler that plays another animation, as a scene script
// does from SpriteAnimNotify.
CSpwItem* g_handledItem = nullptr;
// A plain Lua C function cannot reach the fixture, so the item comes through g_handledItem.
// Returning 0 means that there are no results for Lua.
int PlayRunFromScript(lua_State*)
{
    g_handledItem->PlayAnim("Run", -1, true);
    return 0;
}

TEST_F(SpwItemTest, AHandlerPlayingAnotherAnimationCutsNoNotification)
{
    m_block.animations["Walk"] = Anim(true, false, true, 0, true);
    m_block.animations["Walk"].notifyLoop = false;
    m_block.animations["Run"] = Anim(false, true, false, -1);
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_register(L, "PlayRun", PlayRunFromScript);
    // Uses Bit and notes from the room script, which lives in the same Lua state. Only a start
    // notification plays Run, so the later ones do not start it again.
    AddScript("Scp\\Hall.scp", "HALL = {}\n"
                                "function HALL.SpriteAnimNotify(item, anim, s, l, e)\n"
                                "  notes = notes .. anim .. Bit(s) .. Bit(l) .. Bit(e) .. ';'\n"
                                "  if s == 1 then PlayRun() end\n"
                                "end\n");
    const int32_t hall = LoadScript("Scp\\Hall.scp");
    ASSERT_NE(hall, -1);
    g_handledItem = &Item();
    m_item->SetScriptId(hall);

    // The start part ends: start then end are told about Walk, and Run,
    // which the handler played, goes on.
    m_item->PlayAnim("Walk", -1, true);
    // Walk shows 0, 0 and 1; its start part ends at the fourth update, where the handler steps in
    // between the two notifications.
    Run(4);
    EXPECT_EQ(Global("notes"), "Walk100;Walk001;");
    ASSERT_NE(m_item->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(m_item->GetCurrentAnim(), "Run");

    // Stopped: all three in order about Walk, and nothing plays afterwards.
    m_block.animations["Walk"].notifyLoop = true;
    // Walk has to play again, because Run took its place above.
    m_item->PlayAnim("Walk", -1, true);
    lua_pushstring(L, "");
    lua_setglobal(L, "notes");
    // The handler plays Run during the first of the three notifications, and the stop must still
    // leave nothing playing.
    m_item->StopAnim();
    EXPECT_EQ(Global("notes"), "Walk100;Walk010;Walk001;");
    EXPECT_EQ(m_item->GetCurrentAnimation(), nullptr);
    // The item belongs to the fixture, so the global must not keep pointing to it after the test.
    g_handledItem = nullptr;
}

// The frame shown at each update time, "-" without an animation.
std::string FramesAt(CSpwItem& item, std::initializer_list<int32_t> times)
{
    // Unlike Run, this takes absolute times, so updates can fall between two frame steps.
    std::string frames;
    for (const int32_t time : times) {
        item.Update(time);
        const SpwAnim* anim = item.GetCurrentAnimation();
        frames += anim ? std::to_string(anim->currentFrame) + " " : "- ";
    }
    return frames;
}

// Played without a time reset, the new animation goes on with the frame time
// that was left: its second frame comes one frame duration after the first,
// not two.
TEST_F(SpwItemTest, PlayAnimNoTimeResetKeepsTheRunningFrameClock)
{
    m_block.animations["Walk"] = Anim(false, true, false, -1);
    m_block.animations["Run"] = Anim(false, true, false, -1);
    // Frames 5 to 7 cannot be mistaken for Walk's 2 and 3.
    m_block.animations["Run"].loopFirst = 5;
    m_block.animations["Run"].loopLast = 7;
    for (const bool keepTime : {true, false}) {
        Item().PlayAnim("Walk", -1, true);
        // The last frame step was at 66, and 100 falls 34 ms into the next one, so the switch
        // happens in the middle of a frame.
        EXPECT_EQ(FramesAt(*m_item, {0, 66, 100}), "2 2 2 ") << keepTime;
        if (keepTime)
            EXPECT_TRUE(m_item->PlayAnimNoTimeReset("Run", -1, true));
        else
            EXPECT_TRUE(m_item->PlayAnim("Run", -1, true));
        // With the clock kept, 132 completes the step begun at 66 and shows 5, then 6 and 7
        // follow. After a reset, 132 only starts the clock, 198 still shows 5 and 264 reaches 6.
        EXPECT_EQ(FramesAt(*m_item, {132, 198, 264}), keepTime ? "5 6 7 " : "5 5 6 ") << keepTime;
    }
}

// Hidden, the item stops without a word; shown again with no state saved for
// it, the first default animation (in name order) starts at its first part.
TEST_F(SpwItemTest, HiddenItStopsAndShownItTakesTheFirstDefaultAnimation)
{
    m_block.animations["Walk"] = Anim(true, true, false, -1, true);
    m_block.animations["Idle"] = Anim(false, true, true, 2);
    m_block.animations["Idle"].isDefault = true;
    // A second default animation, there to show that the name order decides: Idle comes before
    // Rest.
    m_block.animations["Rest"] = Anim(true, false, false, 0);
    m_block.animations["Rest"].isDefault = true;
    Item().PlayAnim("Walk", -1, true);
    Run(5);
    // The five updates passed the end of Walk's start part, which is notified, so the notes are
    // emptied before the item is hidden.
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    lua_pushstring(L, "");
    lua_setglobal(L, "notes");
    m_item->SetVisible(false);
    EXPECT_FALSE(m_item->IsVisible());
    EXPECT_EQ(m_item->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(Global("notes"), "");
    m_item->SetVisible(true);
    EXPECT_TRUE(m_item->IsVisible());
    EXPECT_EQ(m_item->GetCurrentAnim(), "Idle");
    // Idle has no start part, so its first part is the loop, which begins at frame 2.
    EXPECT_EQ(m_item->GetCurrentAnimation()->phase, SpwAnim::kLoop);
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 2);
}

TEST_F(SpwItemTest, SeveralFramesInOneUpdateAndTheStartAllowedFlag)
{
    m_block.animations["Walk"] = Anim(false, true, false, -1);
    m_block.animations["Walk"].loopLast = 7;
    Item().PlayAnim("Walk", -1, true);
    m_item->Update(0);
    m_item->Update(66);
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 2);
    // 200 ms after the last step there is room for three whole frames of 66 ms, so frame 2 becomes
    // 5.
    m_item->Update(266);
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 5);
    EXPECT_TRUE(CTicTable::Get().IsStartAllowed());
}

TEST_F(SpwItemTest, FrameRateOutsideOneTo127IsRefused)
{
    struct Case {
        int32_t fps;
        bool taken;
        int32_t duration;
    };
    // The cases build on each other, since a refused rate leaves the previous duration: 0 and 128
    // keep the 100 ms of rate 10. Only the low byte counts, so 256 + 20 is taken as 20, which
    // gives 50 ms. At 127 the duration is 1000 / 127, rounded down to 7.
    const Case kCases[] = {{15, true, 66}, {10, true, 100}, {0, false, 100}, {128, false, 100},
                           {256 + 20, true, 50}, {-1, false, 50}, {127, true, 7}};
    for (const Case& c : kCases) {
        EXPECT_EQ(CSpwItem::SetFPS(c.fps), c.taken) << c.fps;
        EXPECT_EQ(CSpwItem::FrameDurationOf(CSpwItem::GetFPS()), c.duration) << c.fps;
    }
    CSpwItem::SetFPS(CSpwItem::kDefaultFps);
}

TEST_F(SpwItemTest, SetAnimPhaseAndFrame)
{
    m_block.animations["Walk"] = Anim(true, true, true, 2);
    Item();
    // Leaves the loop as Walk's only part. The return value is 0 for an unknown animation too, so
    // it does not tell whether anything was set.
    EXPECT_EQ(m_item->SetAnimPhase("Walk", 2), 0);
    const SpwAnim& walk = m_block.animations["Walk"];
    EXPECT_TRUE(!walk.hasStart && walk.hasLoop && !walk.hasEnd);
    EXPECT_EQ(m_item->SetAnimPhase("Nothing", 1), 0);
    // The limit is the file's 8 frames, 0 to 7, and not the ranges of the animation's parts.
    EXPECT_TRUE(m_item->SetAnimFrame("Walk", 7));
    EXPECT_FALSE(m_item->SetAnimFrame("Walk", 8));
    EXPECT_FALSE(m_item->SetAnimFrame("Walk", -1));
    // The end part's first frame is still known, although SetAnimPhase has just switched that part
    // off.
    EXPECT_EQ(m_item->GetPhaseFrame("Walk", 3), 4);
    EXPECT_EQ(m_item->GetPhaseFrame("Nothing", 3), 0);
}

// ---- Saved states ------------------------------------------------------------------

TEST_F(SpwItemTest, SaveAndRestoreThroughTheDecor)
{
    CDecor decor;
    m_block.animations["Walk"] = Anim(true, true, true, 3);
    Item().PlayAnim("Walk", -1, true);
    // The five updates show 0, 0, 1, 2 and 3, which leaves the item in its loop, one frame past
    // the loop's first.
    Run(5);
    ASSERT_EQ(m_item->GetCurrentAnimation()->phase, 2);
    m_item->SaveAnimState(decor);
    // The key comes from the file name "abxc" without its third letter.
    const SavedSpwState saved = decor.GetSavedAnimStates().at("abc");
    EXPECT_EQ(saved.animation, "Walk");
    EXPECT_EQ(saved.phase, 2);
    EXPECT_EQ(saved.frameOffset, 1);
    // Stopped first, so that the frame found afterwards can only come from the saved state: loop
    // start 2 plus offset 1 is 3.
    m_item->StopAnimSilently();
    ASSERT_TRUE(m_item->RestoreAnimState(decor));
    EXPECT_EQ(m_item->GetCurrentAnimation()->currentFrame, 3);

    struct Case {
        const char* what;
        SavedSpwState state;
        bool restored;
    };
    // In a state the first number is the offset within the part and the third is the phase. Offset
    // 2 in the loop gives frame 4, past its last frame 3; offset 1 in the end part gives 5, which
    // is still inside.
    const Case kCases[] = {
        {"past its part", {"Walk", 2, 0, 2, true, ""}, false},
        {"before its part", {"Walk", -1, 0, 3, true, ""}, false},
        {"unknown phase", {"Walk", 0, 0, 7, true, ""}, false},
        {"unknown animation", {"Run", 0, 0, 2, true, ""}, false},
        {"phase 0 past the file", {"Walk", 8, 0, 0, true, ""}, false},
        {"end part", {"Walk", 1, 0, 3, true, ""}, true},
    };
    for (const Case& c : kCases) {
        decor.GetSavedAnimStates()["abc"] = c.state;
        EXPECT_EQ(m_item->RestoreAnimState(decor), c.restored) << c.what;
    }
    // The 4 in the message is the refused frame of the first case, 2 + 2.
    EXPECT_NE(Log().find("Erreur( CSpwItem \\ RestoreAnimState ):Etat invalide (Walk 4) !"), std::string::npos);
}

TEST_F(SpwItemTest, SavingTellsEveryKeyOfTheFamilyWhetherTheItemShows)
{
    CDecor decor;
    m_block.animations["Walk"] = Anim(false, true, false, -1);
    Item().PlayAnim("Walk", -1, true);
    // "abd" shares the letters "ab" with the item's own key "abc", while "xyz" belongs to another
    // family.
    decor.GetSavedAnimStates()["abd"] = {"Walk", 0, 0, 2, true, ""};
    decor.GetSavedAnimStates()["xyz"] = {"Walk", 0, 0, 2, true, ""};
    // Calls the base class directly, because CSpwItem's own SetVisible would stop the animation
    // and leave nothing to save.
    m_item->CItem::SetVisible(false);
    m_item->SaveAnimState(decor);
    EXPECT_FALSE(decor.GetSavedAnimStates().at("abc").visible);
    EXPECT_FALSE(decor.GetSavedAnimStates().at("abd").visible);
    EXPECT_TRUE(decor.GetSavedAnimStates().at("xyz").visible);
    m_item->CItem::SetVisible(true);
    // Restoring also brings back the saved visibility, so the item is hidden again although it was
    // shown just before.
    ASSERT_TRUE(m_item->RestoreAnimState(decor));
    EXPECT_FALSE(m_item->IsVisible());
}

}  // namespace

namespace {

// ---- Idle animations ------------------------------------------------------------------

// A scene whose sprite-world items are the test's.
class CTicScene : public CFakeScene {
public:
    using CFakeScene::CFakeScene;
    // The order of this list matters: when several items could play a tic, the first one in it
    // does.
    const std::vector<CSpwItem*>& GetSpwItems() const override { return items; }
    std::vector<CSpwItem*> items;
};

// Several items of one family in a common scene. A tic's text names the code letter of the item
// that plays it and the animation to play; the tic starts when its owner animation reaches a loop
// end.
class TicTest : public SpwItemTest {
protected:
    // An item of family "ab" with the code letter; it loops Burn endlessly
    // (frames 2..3) and has Yawn (an end part, frames 4..5).
    CSpwItem& Add(char code, SpwItemBlock& block)
    {
        block.animations["Burn"] = Anim(false, true, false, -1);
        block.animations["Yawn"] = Anim(false, false, true, 0);
        m_items.push_back(std::make_unique<CSpwItem>(std::string("Item") + code, std::string("Anim\\abx") + code +
                                                                                 ".spw"));
        CSpwItem& item = *m_items.back();
        item.SetScriptId(m_scriptId);
        item.SetAnimations(block, 8);
        item.SetScene(&m_scene);
        item.PlayAnim("Burn", -1, true);
        m_scene.items.push_back(&item);
        return item;
    }

    // The current animations of every item after each update.
    std::string RunAll(int32_t updates)
    {
        std::string trace;
        for (int32_t i = 0; i < updates; ++i) {
            // All items are updated before any is read, so each group in the trace shows the state
            // after the whole frame.
            for (const auto& item : m_items)
                item->Update(m_time);
            m_time += kFrame;
            for (const auto& item : m_items)
                trace += (item->GetCurrentAnim().empty() ? "-" : item->GetCurrentAnim()) + ",";
            trace.back() = ' ';
        }
        return trace;
    }

    CTicScene m_scene{CItemScene::kPanorama, -1};
    SpwItemBlock m_blocks[3];
    std::vector<std::unique_ptr<CSpwItem>> m_items;
};

TEST_F(TicTest, SiblingPlaysTheTicAndResumesTheLoop)
{
    // This scene has the script id, so the start of the tic is reported to the script's
    // ActionNotify. The fixture's own scene has none.
    CTicScene scene{CItemScene::kPanorama, m_scriptId};
    Add('c', m_blocks[0]).SetScene(&scene);
    m_blocks[0].tics.push_back({"d:Yawn", "Burn", 100, 0, -1});
    // Burn now runs over all 8 frames, and it has to be played again below, because Add already
    // started it at frame 2.
    m_blocks[0].animations["Burn"].loopFirst = 0;
    m_blocks[0].animations["Burn"].loopLast = 7;
    m_items[0]->PlayAnim("Burn", -1, true);
    Add('d', m_blocks[1]);
    // Copied only after both items were added, so that the source finds its sibling in its own
    // scene.
    scene.items = m_scene.items;
    // The nine updates show 0, 0 and then 1 to 7, so the first loop end falls on the tenth, at 594
    // ms.
    EXPECT_EQ(RunAll(9), "Burn,Burn Burn,Burn Burn,Burn Burn,Burn Burn,Burn Burn,Burn Burn,Burn Burn,Burn "
                         "Burn,Burn ");
    // The sibling updates after the source in the same frame: its tic shows
    // from the frame it started in.
    EXPECT_EQ(RunAll(4), "Burn,Yawn Burn,Yawn Burn,Burn Burn,Burn ");
    EXPECT_EQ(Global("notes"), "StartTic abd Yawn;");
    // Despite its name, lastStart holds the time at which the tic was over: Yawn shows at updates
    // 9 and 10, counted from zero, and Burn is back at 11.
    EXPECT_EQ(m_blocks[0].tics[0].lastStart, 11 * kFrame);
    EXPECT_TRUE(CTicTable::Get().GetRunning().empty());
}

TEST_F(TicTest, OwnCodePlaysOnTheItemItselfAndIntervalHoldsTheNextOne)
{
    CSpwItem& item = Add('c', m_blocks[0]);
    m_blocks[0].tics.push_back({"c:Yawn", "Burn", 100, 1000, -1});
    // The first loop end (198 ms) starts the interval; the tic is due from
    // 1198 ms and starts at the next loop end.
    EXPECT_EQ(RunAll(9), "Burn Burn Burn Burn Burn Burn Burn Burn Burn ");
    // Loop ends come every 132 ms after 198, and the first one past 1198 is at 1254, which is
    // update 19 counted from zero. Yawn then stays for three updates.
    EXPECT_EQ(RunAll(14), "Burn Burn Burn Burn Burn Burn Burn Burn Burn Burn Yawn Yawn Yawn Burn ");
    EXPECT_EQ(item.GetCurrentAnim(), "Burn");
    // Set when Yawn ended, at 1452 ms, so the next interval counts from there and the updates
    // below show Burn only.
    EXPECT_EQ(m_blocks[0].tics[0].lastStart, 22 * kFrame);
    EXPECT_EQ(RunAll(4), "Burn Burn Burn Burn ");
}

TEST_F(TicTest, NoTicStartsWhileStartIsNotAllowedOrWithoutPlayer)
{
    Add('c', m_blocks[0]);
    // No item has the code letter e, so the loop ends pass without a tic.
    m_blocks[0].tics.push_back({"e:Yawn", "Burn", 100, 0, -1});
    EXPECT_EQ(RunAll(6), "Burn Burn Burn Burn Burn Burn ");
    m_blocks[0].tics[0].text = "c:Yawn";
    // The tic now names an item that exists, so only the flag can hold it back. The fixture's
    // constructor sets the flag again for the next test.
    CTicTable::Get().SetStartAllowed(false);
    EXPECT_FALSE(CTicTable::Get().TryStartTic(*m_items[0], 0));
}

TEST_F(TicTest, FirstSiblingWithTheAnimationPlaysIt)
{
    Add('c', m_blocks[0]);
    m_blocks[0].tics.push_back({"d:Yawn", "Burn", 100, 0, -1});
    Add('d', m_blocks[1]);
    Add('d', m_blocks[2]);
    // Burn's first loop end is at the fourth update. Both items with code d have Yawn, but only
    // the one added first plays it.
    EXPECT_EQ(RunAll(4), "Burn,Burn,Burn Burn,Burn,Burn Burn,Burn,Burn Burn,Yawn,Burn ");
}

}  // namespace

namespace {

TEST_F(SpwItemTest, ScriptGivenWithAnEventRunsWhenTheEventsAnimationHasPlayed)
{
    m_folder.Write("data/Anim/abxc.aut", "idle \"2 3\" loop default { wave wave default idle }\n"
                                         "wave \"4 5\" loop { default idle }\n");
    m_core->GetFileManager().SetDeveloperMode(true);
    m_core->GetFileManager().SetRootPath(m_folder.File("data").c_str());
    CSpwItem& item = Item();
    m_block.file = "Anim\\abxc.spw";
    // Fills the block's animations from the file; SetAnimations then has to run again, because
    // Item() handed over the block while it was empty.
    ASSERT_TRUE(item.LoadAutomaton(m_block));
    item.SetAnimations(m_block, 8);
    // Idle has no break, so the event waits for its loop end at the fourth update. The script runs
    // when wave is over, at the sixth.
    item.SetAnimEvent("wave", "notes = notes .. \"ran;\"");
    std::string trace;
    for (int i = 0; i < 8; ++i) {
        Run(1);
        // A plus sign marks the updates from which the script has run. Idle appears without any
        // PlayAnim, since it is the automaton's default.
        trace += item.GetCurrentAnim() + (Global("notes").empty() ? " " : "+ ");
    }
    EXPECT_EQ(trace, "idle idle idle wave wave idle+ idle+ idle+ ");
}

}  // namespace

// The first frame of the part an animation is set to; several parts set is
// refused with a log line.
TEST_F(SpwItemTest, AnimStartIndexIsTheFirstFrameOfTheSetPart)
{
    struct Case {
        bool start, loop, end;
        int32_t index;
    };
    const Case cases[] = {
        {true, false, false, 0}, {false, true, false, 2}, {false, false, true, 4},
        {false, false, false, -1}, {true, true, false, -1}, {false, true, true, -1},
    };
    for (const Case& c : cases) {
        m_block.animations.clear();
        m_block.animations["Burn"] = Anim(c.start, c.loop, c.end, 0);
        CSpwItem& item = Item();
        EXPECT_EQ(item.GetAnimStartIndex("Burn"), c.index) << c.start << c.loop << c.end;
        // The name differs only in the case of its first letter.
        EXPECT_EQ(item.GetAnimStartIndex("burn"), -1) << "names are exact";
    }
    EXPECT_NE(Log().find("Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur Burn"),
              std::string::npos);
}

// The script functions over an item the core knows: the frame asked of the
// item is the script's frame plus the start of the part the animation is set
// to; -1 goes through unchanged.
TEST_F(SpwItemTest, ScriptsPlayFramesCountedFromTheSetPart)
{
    m_block.animations.emplace("Burn", Anim(false, true, false, -1));
    // With the usual loop of 2 to 3, the requested frame 3 + 2 = 5 would lie outside the part.
    m_block.animations.at("Burn").loopLast = 7;  // the loop part: frames 2..7
    m_core->AddItem(&Item());
    // The core deletes its items, so the fixture must give up its pointer or the item would be
    // deleted twice.
    CSpwItem* item = m_item.release();  // the core's now
    CCoreScriptLink link(*m_core);
    m_core->GetScriptManager().SetCore(&link);
    CScriptFunction::SetManager(&m_core->GetScriptManager());
    AddScript("Scp\\Anim.scp", "ANIM = {}\nfunction ANIM.Initialize() end\n");
    const int32_t script = LoadScript("Scp\\Anim.scp");
    ASSERT_TRUE(m_core->GetScriptManager().InitializeScript(script));  // ANIM.this is the script object
    // Stores the call's result in the global r and reads it back as text.
    const auto run = [&](const std::string& call) {
        m_core->GetScriptManager().ExecuteString(("r = " + call).c_str());
        return Global("r");
    };
    struct Case {
        const char* call;
        const char* answer;
        int32_t frame;  // the item's frame afterwards; -2 when nothing plays
    };
    // The cases run in order on the same item, each starting from what the one before left. Script
    // frame 3 becomes 3 + 2 = 5 and 1 becomes 3, while -1 selects the part's first frame, 2.
    const Case cases[] = {
        {"PlayAnimSprite(ANIM.this, 'Torch', 'Burn', 3)", "0", 5},
        {"PlayAnimSprite(ANIM.this, 'Torch', 'Burn', -1)", "0", 2},
        {"PlayAnimSpriteNoTimeReset(ANIM.this, 'Torch', 'Burn', 1)", "0", 3},
        {"PauseAnimSprite(ANIM.this, 'Torch', 1)", "1", 3},
        {"StopAnimSprite(ANIM.this, 'Torch')", "1", -2},  // stopped one frame into its part
        {"StopAnimSprite(ANIM.this, 'Torch')", "0", -2},  // nothing plays
        {"PlayAnimLoop(ANIM.this, 'Torch', 'Burn')", "0", 2},
        {"PlayAnimSprite(ANIM.this, 'Torch', 'Missing', 0)", "0", -2},  // the item refuses; still 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.call), c.answer) << c.call;
        const SpwAnim* anim = item->GetCurrentAnimation();
        EXPECT_EQ(anim ? anim->currentFrame : -2, c.frame) << c.call;
        if (std::string(c.call).starts_with("Pause")) {
            EXPECT_TRUE(item->IsAnimPaused());
        }
    }
    // The link is a local of this test and the core lives longer, so the script manager must let
    // go of it here.
    m_core->GetScriptManager().SetCore(nullptr);
}
