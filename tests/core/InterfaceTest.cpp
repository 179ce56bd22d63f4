/*
 * Tests the main page: which widget gets which pointer event, dragging, message boxes, hints,
 * dialogue voices and display resets. Frame feeds one pointer position and button state into a
 * page update. The results come back on two channels, the text that the Lua scripts append to the
 * global EVENTS and the log that the noting widgets write; reading either through the
 * InterfaceTest helpers empties it. A second fixture loads a level, so that a scene script listens
 * next to the page script.
 */
#include "tests/core/CoreFixture.h"

#include "core/DialogManager.h"
#include "core/Interface.h"
#include "core/level/Level.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/Item.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/SoundFrontEnd.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/StringTableWriter.h"
#include "ui/WidgetContainer.h"

#include <lua5.1/lua.hpp>

namespace {

// A script that writes every widget event it hears into a global text.
std::string RecordingScript(const std::string& table, const std::string& tag)
{
    // Scripts loaded later keep the text already in EVENTS, so several of them write into one log
    // and the tag tells them apart. A missing item is written as nothing: "A,Enter,Key,0;" with an
    // item, "B,Enter,,0;" without.
    return table + " = {}\nEVENTS = EVENTS or ''\nfunction " + table + ".Initialize() end\nfunction " + table +
           ".UnInitialize() end\nfunction " + table +
           ".WidgetNotify(w, e, i, v)\n  EVENTS = EVENTS .. '" + tag +
           "' .. w .. ',' .. e .. ',' .. (i or '') .. ',' .. v .. ';'\nend\n";
}

// The text of a script global ("" when it is not a text).
std::string Global(CCore& core, const char* name)
{
    lua_State* L = core.GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

// A widget that notes the page's SetItemState calls.
class NotingWidget : public CWidget {
public:
    // Each widget covers 0.2 by 0.2 of the screen. One at 0.1 is hit by a pointer at 0.2, one at
    // 0.5 by a pointer at 0.6, and 0.9 misses both.
    NotingWidget(const char* name, float x, float y, std::string& log)
        : CWidget(name, x, y, 0.2f, 0.2f, 0, -1, true, false), m_log(log)
    {
    }
    void OnNotify(int32_t event, intptr_t value) override
    {
        // A drop is written without its value, as "Door:0;", while other events show it, as in
        // "Shelf:3=1;".
        m_log += GetName() + ":" + std::to_string(event) + (event == CInterface::kDrop ? "" : "=" + std::to_string(value)) + ";";
    }
    void OnItemReturned() override { m_log += GetName() + ":returned;"; }

private:
    std::string& m_log;
};

class InterfaceTest : public CoreTest {
protected:
    InterfaceTest() : m_core(MakeCore())
    {
        WriteData("Scp/Interface.scp", RecordingScript("INTERFACE", ""));
        CStringTableWriter strings;
        strings.Add(1313, "Disc %d");
        strings.Add(40, "A hint");
        strings.Add(77, "Hello", "Fichtest");
        const std::vector<uint8_t> table = strings.Build();
        WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
        EXPECT_TRUE(m_core.Create(Parameters()));
        m_page = m_core.GetMainInterface();
    }
    ~InterfaceTest() override
    {
        // The mouse is shared beyond this fixture, so a position left here would be the starting
        // point of the next test.
        GetMouse().SetPosition(0, 0);
        m_core.GetMouseButtons().fill(0);
        m_core.GetLastMouseButtons().fill(0);
    }

    NotingWidget* Add(const char* name, float x, float y, const char* item = nullptr)
    {
        auto* widget = new NotingWidget(name, x, y, m_states);
        if (item)
            widget->SetItem(new CItem(item));
        m_page->GetRoot()->AddChild(widget, false);
        return widget;
    }
    // One page update with the pointer at (x, y) in screen fractions.
    void Frame(float x, float y, bool left = false, bool right = false)
    {
        GetMouse().SetPosition(static_cast<int32_t>(x * m_core.GetScreenWidth()),
                               static_cast<int32_t>(y * m_core.GetScreenHeight()));
        // A press or release is the difference between the last and the current buttons, so the
        // old state is saved before the new one is written. Without this a click would not show as
        // a change.
        m_core.GetLastMouseButtons() = m_core.GetMouseButtons();
        m_core.GetMouseButtons()[0] = left;
        m_core.GetMouseButtons()[1] = right;
        m_time += 100;
        m_page->Update(m_time);
    }
    std::string Events()
    {
        // The text is emptied after reading, so each expectation covers the frames since the
        // previous call.
        const std::string events = Global(m_core, "EVENTS");
        m_core.GetScriptManager().ExecuteString("EVENTS = ''");
        return events;
    }
    std::string States() { return std::exchange(m_states, {}); }

    CCore& m_core;
    CInterface* m_page = nullptr;
    std::string m_states;
    int32_t m_time = 1000;
};

TEST_F(InterfaceTest, MovingFromWidgetToWidgetLeavesBeforeEntering)
{
    Add("A", 0.1f, 0.1f, "Key");
    Add("B", 0.5f, 0.1f);
    Frame(0.2f, 0.2f);
    EXPECT_EQ(Events(), "A,Enter,Key,0;");
    Frame(0.6f, 0.2f);
    EXPECT_EQ(Events(), "A,Leave,Key,0;B,Enter,,0;");
    // Event 1 is the entry and 2 the leave. The widgets are told in the same order as the script.
    EXPECT_EQ(States(), "A:1=0;A:2=0;B:1=0;");
    Frame(0.9f, 0.9f);
    EXPECT_EQ(Events(), "B,Leave,,0;Root,Enter,,0;") << "the root answers where no child does";
    EXPECT_EQ(m_page->GetHoveredWidget(), m_page->GetRoot());
}

TEST_F(InterfaceTest, ReleaseOverAnotherWidgetThanThePressedOneIsNotSent)
{
    Add("A", 0.1f, 0.1f);
    Add("B", 0.5f, 0.1f);
    Frame(0.2f, 0.2f);
    Frame(0.2f, 0.2f, true);
    Frame(0.6f, 0.2f, true);
    // The button was pressed over A and is released over B, so neither hears a release. The next
    // press and release on B are both sent, which shows that nothing of the first press is left
    // over.
    Frame(0.6f, 0.2f, false);
    EXPECT_EQ(Events(), "A,Enter,,0;A,Clic,,1;A,Leave,,0;B,Enter,,0;");
    Frame(0.6f, 0.2f, true);
    Frame(0.6f, 0.2f, false);
    EXPECT_EQ(Events(), "B,Clic,,1;B,Release,,1;");
}

TEST_F(InterfaceTest, ClickOnADraggableWidgetPicksItsObjectUpAndTheNextPressDrops)
{
    NotingWidget* shelf = Add("Shelf", 0.1f, 0.1f, "Key");
    shelf->SetDraggable(true);
    Add("Door", 0.5f, 0.1f, "Lock");
    Frame(0.2f, 0.2f, true);
    // Entering and clicking happen in the same frame, and the script still sees the item in both
    // events. After that the item is lent, so the later Leave carries none.
    EXPECT_EQ(Events(), "Shelf,Enter,Key,0;Shelf,Clic,Key,1;");
    ASSERT_NE(m_page->GetDraggedItem(), nullptr);
    EXPECT_EQ(m_page->GetDraggedItem()->GetName(), "Key");
    EXPECT_EQ(shelf->GetItem(), nullptr) << "the shelf lends its object while it is dragged";
    Frame(0.6f, 0.2f);
    Frame(0.6f, 0.2f, true);
    // For a drop the third field is the dragged item and the last one is the item of the widget
    // below it.
    EXPECT_EQ(Events(), "Shelf,Leave,,0;Door,Enter,Lock,0;Door,Drop,Key,Lock;");
    EXPECT_EQ(States(), "Shelf:1=0;Shelf:3=1;Shelf:2=0;Door:1=0;Door:0;");
    EXPECT_NE(m_page->GetDraggedItem(), nullptr) << "the script ends the drag";
    // Undoing the drag gives the item back to the widget it came from and tells that widget.
    m_page->UndoDrag();
    EXPECT_EQ(m_page->GetDraggedItem(), nullptr);
    ASSERT_NE(shelf->GetItem(), nullptr);
    EXPECT_EQ(shelf->GetItem()->GetName(), "Key");
    EXPECT_EQ(States(), "Shelf:returned;");
}

TEST_F(InterfaceTest, UndoDragWithoutASourceAsksTheScript)
{
    CItem* coin = new CItem("Coin");
    m_core.AddItem(coin);
    ASSERT_NE(m_page->SetDraggedItem(coin), nullptr);
    CItem other("Other");
    // The refused item is a local object; the page keeps the coin and holds no pointer to this
    // one.
    m_page->SetDraggedItem(&other);
    EXPECT_EQ(m_page->GetDraggedItem(), coin) << "a second object cannot be picked up";
    m_page->UndoDrag();
    // With no widget to return to, the page passes the request to the script under an empty widget
    // name and keeps the drag. Setting a null item is what ends it.
    EXPECT_EQ(Events(), ",UndoDrag,Coin,1;");
    EXPECT_EQ(m_page->GetDraggedItem(), coin);
    m_page->SetDraggedItem(nullptr);
    EXPECT_EQ(m_page->GetDraggedWidget(), nullptr);
}

TEST_F(InterfaceTest, RightButtonClicksAndReleasesButNeverDrags)
{
    NotingWidget* shelf = Add("Shelf", 0.1f, 0.1f, "Key");
    shelf->SetDraggable(true);
    Frame(0.2f, 0.2f, false, true);
    Frame(0.2f, 0.2f, false, false);
    // The last field is the button: 2 for the right one, 1 for the left.
    EXPECT_EQ(Events(), "Shelf,Enter,Key,0;Shelf,Clic,Key,2;Shelf,Release,Key,2;");
    EXPECT_EQ(m_page->GetDraggedItem(), nullptr);
    EXPECT_NE(shelf->GetItem(), nullptr);
}

TEST_F(InterfaceTest, InputSwitchOffIgnoresThePointer)
{
    Add("A", 0.1f, 0.1f);
    m_core.GetInputSwitch().Set(false);
    Frame(0.2f, 0.2f, true);
    EXPECT_EQ(Events(), "");
    m_core.GetInputSwitch().Set(true);
}

TEST_F(InterfaceTest, DisabledRootTakesNoEvents)
{
    Add("A", 0.1f, 0.1f);
    m_page->SetRootFlag(false);
    Frame(0.2f, 0.2f);
    EXPECT_EQ(Events(), "");
    m_page->SetRootFlag(true);
    // Once the root is enabled again, a pointer that hasn't moved still counts as entering.
    Frame(0.2f, 0.2f);
    EXPECT_EQ(Events(), "A,Enter,,0;");
}

TEST_F(InterfaceTest, OpenMessageBoxTakesThePointerAndItsStatesFirst)
{
    Add("A", 0.1f, 0.1f);
    m_page->ShowMessageTBox(1, 0, "Sure?", 0.65f, 0.2f, nullptr, 0, 0);
    ASSERT_TRUE(m_page->IsMessageBoxShown());
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    // Without a frame sprite the box has no size: give it the whole screen.
    CMsgBox::GetRootWidget()->SetPos(0.0f, 0.0f);
    // The box now covers A completely, so both widgets lie under the pointer and the box alone
    // decides who gets the event.
    CMsgBox::GetRootWidget()->Resize(1.0f, 1.0f);
    auto* yes = new NotingWidget("Yes", 0.1f, 0.1f, m_states);
    CMsgBox::GetRootWidget()->AddChild(yes, false);
    Frame(0.2f, 0.2f);
    EXPECT_EQ(Events(), "Yes,Enter,,0;");
    m_page->CloseMessageBox();
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    Frame(0.2f, 0.2f);
    // Closing the box sends nothing by itself; the Leave for its widget comes with the next frame,
    // before the Enter for A.
    EXPECT_EQ(Events(), "Yes,Leave,,0;A,Enter,,0;");
}

TEST_F(InterfaceTest, HintIsDueAfterThePointerRestsLongerThanTheDelay)
{
    NotingWidget* a = Add("A", 0.1f, 0.1f, "Key");
    a->SetTextId(40);
    Frame(0.2f, 0.2f);
    Frame(0.2f, 0.2f);
    EXPECT_FALSE(m_page->IsHintDue());
    // Frames are 100 ms apart. The second one has the pointer resting for 100 ms, which is too
    // short; ten more make 1100 ms, which is long enough.
    for (int i = 0; i < 10; ++i)
        Frame(0.2f, 0.2f);
    EXPECT_TRUE(m_page->IsHintDue());
    Frame(0.9f, 0.9f);
    EXPECT_FALSE(m_page->IsHintDue());
}

TEST_F(InterfaceTest, HintPlacementStaysOnTheScreen)
{
    struct Case {
        const char* what;
        float mx, my;
        bool above;
        float x, y;
    };
    // Cursor 0.04 x 0.06, text height 0.05, hint 0.3 x 0.05.
    const Case kCases[] = {
        {"below right of the cursor", 0.2f, 0.2f, false, 0.22f, 0.26f},
        {"pushed left at the right edge", 0.9f, 0.2f, false, 0.7f, 0.26f},
        {"lifted above the pointer at the bottom", 0.9f, 0.95f, false, 0.7f, 0.89f},
        {"above the pointer", 0.5f, 0.5f, true, 0.48f, 0.35f},
        {"at cursor height when above the top", 0.5f, 0.1f, true, 0.48f, 0.06f},
        {"at the left edge", 0.01f, 0.5f, true, 0.0f, 0.35f},
    };
    for (const Case& c : kCases) {
        const CInterface::HintPlace place = CInterface::PlaceHint(c.mx, c.my, 0.04f, 0.06f, 0.05f, 0.3f, 0.05f, c.above);
        EXPECT_NEAR(place.x, c.x, 1e-6f) << c.what;
        EXPECT_NEAR(place.y, c.y, 1e-6f) << c.what;
    }
}

TEST_F(InterfaceTest, ItemListRefusesANinthItemAndNamesDifferingOnlyInCase)
{
    std::vector<std::unique_ptr<CItem>> items;
    for (int i = 0; i < 9; ++i)
        items.push_back(std::make_unique<CItem>("Item" + std::to_string(i)));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(m_page->AddItem(items[i].get()));
    // Eight items fill the list. It holds plain pointers: the vector owns the items, and they are
    // used again after ClearItems.
    EXPECT_FALSE(m_page->AddItem(items[8].get()));
    m_page->ClearItems();
    CItem upper("KEY");
    EXPECT_TRUE(m_page->AddItem(items[0].get()));
    items[1]->SetName("key");
    EXPECT_TRUE(m_page->AddItem(items[1].get()));
    EXPECT_FALSE(m_page->AddItem(&upper));
    EXPECT_FALSE(m_page->AddItem(nullptr));
    EXPECT_EQ(m_page->FindItemByName("KeY"), items[1].get());
    // True starts the walk at the first item, false moves on, and null marks the end.
    EXPECT_STREQ(m_page->GetNextItemName(true), "Item0");
    EXPECT_STREQ(m_page->GetNextItemName(false), "key");
    EXPECT_EQ(m_page->GetNextItemName(false), nullptr);
    EXPECT_TRUE(m_page->RemoveItemByName("ITEM0"));
    EXPECT_FALSE(m_page->HasItem(items[0].get()));
    EXPECT_TRUE(m_page->HasItem(items[1].get()));
}

TEST_F(InterfaceTest, PlayDialogPlaysTheLineVoice)
{
    TestSupport::CSoundFrontEnd world({"wav\\Fichtest.wav"});
    CSoundManagerEx& voices = world.Sounds();
    EXPECT_TRUE(m_page->PlayDialog("Bob", 0, 77, 0xFFFFFFFF, &voices));
    EXPECT_TRUE(m_page->IsInDialog());
    // The sound is named after the line's number, while its file comes from the voice stored with
    // the line.
    EXPECT_EQ(m_page->GetDialogSoundName(), "77");
    ASSERT_TRUE(voices.HasSound("77"));
    EXPECT_EQ(world.Sound("77").GetFileName(), "wav\\Fichtest.wav");
    EXPECT_TRUE(voices.IsSndPlaying("77"));
    EXPECT_FALSE(m_core.GetInputSwitch().IsOn()) << "the cursor is hidden while the line plays";
    m_page->StopDialog();
    EXPECT_FALSE(m_page->IsInDialog());
    EXPECT_TRUE(m_core.GetInputSwitch().IsOn());
}

TEST_F(InterfaceTest, PlayDialogFailuresLeaveTheDialogueOn)
{
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
    CSoundManagerEx voices;
    // An unknown line and a missing sound manager both return false, but the page is in dialogue
    // all the same, so StopDialog is needed after a failure too.
    EXPECT_FALSE(m_page->PlayDialog("Bob", 0, 12345, 0, &voices));
    EXPECT_FALSE(m_page->PlayDialog("Bob", 0, 77, 0, nullptr));
    EXPECT_TRUE(m_page->IsInDialog());
    EXPECT_NE(Log().find("Error ( CInterface \\ PlayDialog ) : Invalide handle (12345) !"), std::string::npos);
    EXPECT_NE(Log().find("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de 77 invalide !"),
              std::string::npos);
    m_page->StopDialog();
}

TEST_F(InterfaceTest, ReloadRunsThePageScriptAgainWithAnEmptyRoot)
{
    Add("A", 0.1f, 0.1f);
    m_page->ShowBaseDoc(2, 11);
    ASSERT_TRUE(m_page->Reload());
    EXPECT_TRUE(m_page->GetRoot()->GetChildren().empty());
    EXPECT_NE(m_page->GetScriptId(), -1);
    // Reload builds the page anew: its widgets are gone, its script has a handle again and its
    // sound manager is registered with the core.
    EXPECT_TRUE(m_core.IsSoundManagerRegistered(m_page->GetSoundManager()));
}

// Counts what a display reset asks of it.
class ResetItem : public CItem {
public:
    explicit ResetItem(std::string& log) : CItem("Reset"), m_log(log) {}
    void Invalidate() override { m_log += "invalidate;"; }
    void Refresh() override { m_log += "refresh;"; }

private:
    std::string& m_log;
};

TEST_F(InterfaceTest, DisplayResetReachesWidgetsAndListedItemsAndReopensTheBaseDocument)
{
    std::string log;
    Add("A", 0.1f, 0.1f)->SetItem(new ResetItem(log));
    ResetItem listed(log);
    ASSERT_TRUE(m_page->AddItem(&listed));
    m_page->ShowBaseDoc(3, 42);
    m_page->CloseBaseDoc();
    m_page->ReleaseSurfaces();
    m_page->RestoreSurfaces();
    // Both items share the log, one held by a widget and one by the page's item list. Each is
    // invalidated once on release and refreshed once on restore.
    EXPECT_EQ(log, "invalidate;invalidate;refresh;refresh;");
    // The reset brings a base document back in the state it had: closed before, it stays closed;
    // shown before, it is shown afterwards.
    EXPECT_FALSE(m_page->IsBaseDocShown());
    m_page->ShowBaseDoc(3, 42);
    m_page->RestoreSurfaces();
    EXPECT_TRUE(m_page->IsBaseDocShown());
}

TEST_F(InterfaceTest, MessageBoxSurvivesTheReleaseOfAPageThatKeepsIt)
{
    m_page->ShowMessageHBox(1, 0, 40, 0.65f, 0.2f, nullptr, 0, 0);
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    ASSERT_NE(box, nullptr);
    m_page->KeepMessageBox(true);
    ASSERT_TRUE(m_page->Reload());
    EXPECT_EQ(CMsgBox::GetRootWidget(), box);
    ASSERT_TRUE(m_page->Reload());
    EXPECT_EQ(CMsgBox::GetRootWidget(), box) << "the kept flag stays until the box is shown again";
    // Showing the box again clears the kept flag, so the last Reload below destroys it. The second
    // call shows that repeating it doesn't add the box to the root twice.
    m_page->ShowMessageHBox(1, 0, 40, 0.65f, 0.2f, nullptr, 0, 0);
    m_page->ShowMessageHBox(1, 0, 40, 0.65f, 0.2f, nullptr, 0, 0);
    EXPECT_EQ(m_page->GetRoot()->GetChildren().size(), 1u) << "the box is put over the page once";
    ASSERT_TRUE(m_page->Reload());
    EXPECT_EQ(CMsgBox::GetRootWidget(), nullptr);
    EXPECT_FALSE(m_page->IsMessageBoxShown());
}

TEST_F(InterfaceTest, MessageBoxStandsOverOnePageAtATime)
{
    CInterface other(640, 480);
    ASSERT_TRUE(other.Create(""));
    m_page->ShowMessageTBox(1, 0, "First", 0.65f, 0.2f, nullptr, 0, 0);
    // There is one box for all pages. Showing it over the second page takes it out of the first
    // page's root.
    other.ShowMessageTBox(1, 0, "Second", 0.65f, 0.2f, nullptr, 0, 0);
    EXPECT_FALSE(m_page->IsMessageBoxShown());
    EXPECT_TRUE(m_page->GetRoot()->GetChildren().empty());
    EXPECT_TRUE(other.IsMessageBoxShown());
    // Releasing a page destroys the box if it stands over that page, so the first release leaves
    // it alone and the second removes it.
    m_page->Release();
    EXPECT_NE(CMsgBox::GetRootWidget(), nullptr) << "the box over the other page survives";
    other.Release();
    EXPECT_EQ(CMsgBox::GetRootWidget(), nullptr);
}

// ---- With a current scene ----------------------------------------------------

// A core in developer mode with the level "Level1" current at decor "Hall",
// scene "Warp_1", whose script "Scp\Hall.scp" records what it hears.
class SceneCoreTest : public CoreTest {
protected:
    // The work is done here and not in a constructor because ASSERT macros need a function they
    // can return from; after such a failure the test body is skipped.
    void SetUp() override
    {
        WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n");
        // Both scripts append to the same EVENTS, so the order in which they are called can be
        // read from one text.
        WriteData("Scp/Hall.scp", RecordingScript("HALL", "scene:") +
                                      "function HALL.ActionNotify(n, a, v, v2) EVENTS = EVENTS .. a .. ':' .. n .. ';' end\n");
        WriteData("Scp/Interface.scp", RecordingScript("INTERFACE", ""));
        WriteData("Scp/Dial.scp", "DIAL = {}\nfunction DIAL.Initialize() EVENTS = EVENTS .. 'dial;' end\n");
        CLevelFileWriter writer("Level1");
        LevelFileScene& scene = writer.AddDecor("Hall", "hall").scenes.emplace_back();
        scene.name = "Warp_1";
        scene.scriptFile = "Scp\\Hall.scp";
        const std::vector<uint8_t> bytes = writer.Build();
        // The folder "data" is given to the core as its developer data root below, so the level is
        // loaded from there as a loose file.
        m_folder.Write("data/Levels/Hall.lvl", std::string(bytes.begin(), bytes.end()));
        m_core = &MakeCore();
        CoreStartup parameters = Parameters();
        parameters.developerDataRoot = DataRoot();
        ASSERT_TRUE(m_core->Create(std::move(parameters))) << Log();
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Hall.lvl")) << Log();
        // The names repeat those given to the level writer. The level is loaded first, then its
        // state is set, and the decor is made current before the scene inside it.
        ASSERT_TRUE(m_core->RunSetStateLevel("Level1", "Hall", "Warp_1", ""));
        ASSERT_TRUE(m_core->SetCurDecor("Hall"));
        ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
        ASSERT_NE(m_core->GetCurScene(), nullptr);
    }
    void TearDown() override { GetMouse().SetPosition(0, 0); }

    std::string Events() { return Global(*m_core, "EVENTS"); }

    CCore* m_core = nullptr;
};

TEST_F(SceneCoreTest, InterfaceEventsReachTheSceneScriptFirstThenThePage)
{
    std::string states;
    CInterface* page = m_core->GetMainInterface();
    page->GetRoot()->AddChild(new NotingWidget("A", 0.1f, 0.1f, states), false);
    // A fifth of each side is 0.2, which lies inside the widget at 0.1.
    GetMouse().SetPosition(m_core->GetScreenWidth() / 5, m_core->GetScreenHeight() / 5);
    page->Update(100);
    EXPECT_EQ(Events(), "scene:A,Enter,,0;A,Enter,,0;");
}

TEST_F(SceneCoreTest, DialogueScriptBelongsToTheSceneWhichHearsItsEnd)
{
    CDialogManager dialog;
    // With a current scene the start succeeds, and the script's Initialize runs before the call
    // returns. The manager isn't attached to the core here.
    ASSERT_TRUE(dialog.StartDial("Scp\\Dial.scp"));
    EXPECT_EQ(Events(), "dial;");
    dialog.StopDial();
    // The scene script hears the end together with the name of the dialogue script that was
    // stopped.
    EXPECT_EQ(Events(), "dial;EndOfDial:Scp\\Dial.scp;");
    EXPECT_EQ(dialog.GetScriptHandle(), -1);
}

} // namespace

namespace {

// A widget deleted while it is hovered, pressed, lent from or dragged is
// forgotten by the page: the next frames run without it.
TEST_F(InterfaceTest, AWidgetDeletedWhileInUseIsForgottenByThePage)
{
    struct Case {
        const char* what;
        bool press;
        bool draggable;
    };
    const Case kCases[] = {{"hovered", false, false}, {"pressed", true, false}, {"drag source", true, true}};
    for (const Case& c : kCases) {
        NotingWidget* shelf = Add("Shelf", 0.1f, 0.1f, "Key");
        shelf->SetDraggable(c.draggable);
        // With a draggable shelf this press also starts a drag, so the page then depends on the
        // widget as its source.
        Frame(0.2f, 0.2f, c.press);
        ASSERT_EQ(m_page->GetHoveredWidget(), shelf) << c.what;
        m_page->GetRoot()->RemoveChild(shelf);
        delete shelf;
        // The page has to drop its pointer on deletion itself, as no frame runs in between.
        EXPECT_EQ(m_page->GetHoveredWidget(), nullptr) << c.what;
        // A release, a new press on the empty place and a release elsewhere pass through the steps
        // that would use a remembered widget.
        Frame(0.2f, 0.2f, false);
        Frame(0.25f, 0.2f, true);
        Frame(0.9f, 0.9f, false);
        EXPECT_EQ(m_page->GetHoveredWidget(), m_page->GetRoot()) << c.what;
        // A drag can outlive its source widget, so it is ended here before the next case presses
        // again.
        if (m_page->GetDraggedItem())
            m_page->SetDraggedItem(nullptr);
        // Both logs are read just to empty them for the next case.
        Events();
        States();
    }
}

}  // namespace
