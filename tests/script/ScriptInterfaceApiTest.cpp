// The script functions that put message boxes and the mask over the picture
// and reach the interfaces: dialogue lines, the inventory, dragging, widgets,
// interface commands, puzzle screens and the mouse buttons. The interfaces
// are the tests' own, answering as the test sets them.
#include "core/Interface.h"
#include "core/ScriptOwner.h"
#include "items/Item.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"
#include "ui/Widget.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An interface page that notes what the script functions ask of it.
class CTestInterface : public CInterface {
public:
    // The list is held by reference, so it must be constructed before the page and outlive it.
    explicit CTestInterface(std::vector<std::string>& calls) : CInterface(800, 600), m_calls(calls)
    {
        // The root lets tests hang widgets below it and look them up by name.
        m_root = new CWidgetContainer("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    }
    // This body runs before the base destructor, which therefore sees no sound manager. The test's
    // managers are members declared after the pages, so they are already gone by then.
    ~CTestInterface() override { m_soundManager = nullptr; }  // the test's

    void UseScript(int32_t id) { m_scriptId = id; }
    void UseSoundManager(CSoundManagerEx* manager) { m_soundManager = manager; }
    // Sets the flag directly, so closing a box can be tested without showing one first.
    void MarkMessageBoxShown() { m_messageBoxShown = true; }

    // The note ends in "page" when the manager passed in is this page's own and in "other" when it
    // isn't. The pointer is also kept in lastManager, so a test can check exactly which manager
    // was chosen.
    bool PlayDialog(const char* name, int32_t mode, int32_t line, uint32_t colour, CSoundManagerEx* manager) override
    {
        char text[160];
        std::snprintf(text, sizeof text, "PlayDialog %s %d %d %08X %s", name, mode, line, colour,
                      manager == m_soundManager ? "page" : "other");
        m_calls.push_back(text);
        lastManager = manager;
        return dialogAnswer;
    }
    bool PlayMultipleChoiceDialog(const char* name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                  uint32_t colour1, uint32_t colour2) override
    {
        char text[160];
        std::snprintf(text, sizeof text, "PlayMultipleChoiceDialog %s %d %d %d %d %d %08X %08X", name, a, b, c, d, e,
                      colour1, colour2);
        m_calls.push_back(text);
        return dialogAnswer;
    }
    void StopDialog() override { m_calls.push_back("StopDialog"); }
    void UndoDrag() override { m_calls.push_back("UndoDrag"); }
    // The command "Silent" plays the part of one that has no answer. Any other command echoes its
    // input, so "Open" with "Map 2" gives "Open:Map 2". The call is noted in both cases.
    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override
    {
        m_calls.push_back(std::string("ExecuteCommand ") + command + " " + argument);
        if (std::string(command) == "Silent")
            return std::nullopt;
        return std::string(command) + ":" + argument;
    }

    // Returned by both dialogue functions. The scripts see true as 0 and false as -1.
    bool dialogAnswer = true;
    CSoundManagerEx* lastManager = nullptr;

private:
    std::vector<std::string>& m_calls;
};

// An open screen, with or without the scene-dialogue flag.
class CTestScreen : public CScriptOwner {
public:
    // The overrides do nothing, because the tests need only the presence of an open screen and the
    // scene-dialogue flag set through the base class.
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
};

// A widget with an item of the given name (none for null).
CWidget* WidgetWith(const char* name, const char* itemName)
{
    auto* widget = new CWidget(name, 0.0f, 0.0f, 0.1f, 0.1f, 0, -1, false, false);
    if (itemName)
        widget->SetItem(new CItem(itemName), false);
    return widget;
}

// Two separate interfaces stand behind the core, m_page as the current one and m_main as the main
// one. A function that picks the wrong one shows up, as when an inventory call would leave an item
// on m_page.
class ScriptInterfaceApiTest : public ::testing::Test {
protected:
    // The core gets plain pointers to this fixture's members. Tests set curInterface,
    // mainInterface or the sound managers to null to take one part away at a time.
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        m_core.curInterface = &m_page;
        m_core.mainInterface = &m_main;
        m_page.UseSoundManager(&m_pageSound);
    }

    // A script whose SoundNotify appends "tag:sound;" to the global HEARD.
    int32_t ListeningScript(const std::string& tag)
    {
        // The table name in capitals also names the file: the tag "scene" gives the table
        // LISTENER_SCENE in Scp\LISTENER_SCENE.scp.
        std::string table = "LISTENER_" + tag;
        for (char& c : table)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // The four values are joined without separators, so "scene:-1011;" reads as sound -1,
        // looped 0, ended 1, category 1. The "or ''" lets the first notification arrive before
        // HEARD has been set.
        m_fixture.AddFile("Scp\\" + table + ".scp",
                          table + " = {}\nfunction " + table + ".SoundNotify(sound, looped, ended, category)\n" +
                              "  HEARD = (HEARD or '') .. '" + tag + ":' .. sound .. looped .. ended .. category .. ';'\n" +
                              "end\n");
        // Each listener takes a new id, so several can live side by side and be notified
        // separately.
        const int32_t id = CScriptManager::NewScriptId();
        EXPECT_TRUE(m_fixture.Manager().CreateScript(nullptr, id, ("Scp\\" + table + ".scp").c_str()));
        return id;
    }

    // Takes whole statements, so a case writes its own "r =". The log is cleared before the call
    // and not after it, which leaves this call's errors readable through m_fixture.Log().
    std::string Run(const std::string& text)
    {
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }

    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
    // The two lists come before the pages because the pages bind references to them on
    // construction.
    std::vector<std::string> m_pageCalls;
    std::vector<std::string> m_mainCalls;
    CTestInterface m_page{m_pageCalls};
    CTestInterface m_main{m_mainCalls};
    CSoundManagerEx m_pageSound;
    CSoundManagerEx m_sceneSound;
};

}  // namespace

TEST_F(ScriptInterfaceApiTest, MessageBoxesReachTheCoreUnlessTheScriptIdIsRefused)
{
    struct Case {
        const char* call;
        const char* answer;
        const char* reached;  // "" when the core is not asked
    };
    // In the noted text the two flags stand together as digits and the script id comes last. Any
    // number that isn't 0 counts as on, so -3 and 2.9 give "11". Script id 0 is accepted and -1
    // refused. A nil picture is passed on as null, but a text box without its text is refused.
    const Case kCases[] = {
        {"r = ShowMessageHBox(7, nil, 2000, 1, 1)", "0", "ShowMessageHBox (null) 2000 11 7"},
        {"r = ShowMessageHBox(7, 'Spr\\\\Box.spr', 2000, 1, 0)", "0", "ShowMessageHBox Spr\\Box.spr 2000 10 7"},
        {"r = ShowMessageHBox(0, nil, 5, -3, 2.9)", "0", "ShowMessageHBox (null) 5 11 0"},
        {"r = ShowMessageHBox(-1, 'Spr\\\\Box.spr', 2000, 1, 1)", "-1", ""},
        {"r = ShowMessageTBox(7, nil, 'Open?', 0, 1)", "0", "ShowMessageTBox (null) Open? 01 7"},
        {"r = ShowMessageTBox(-1, nil, 'Open?', 1, 1)", "-1", ""},
        {"r = ShowMessageTBox(7, nil, nil, 1, 1)", "-1", ""},
    };
    for (const Case& c : kCases) {
        // Emptied for each case, so a refused call has to leave the list empty and an accepted one
        // has to leave exactly one entry.
        m_core.calls.clear();
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
        const std::vector<std::string> expected =
            *c.reached ? std::vector<std::string>{c.reached} : std::vector<std::string>{};
        EXPECT_EQ(m_core.calls, expected) << c.call;
    }
}

TEST_F(ScriptInterfaceApiTest, CloseMessageBoxNeedsAnOpenBoxOnTheCurrentInterface)
{
    EXPECT_EQ(Run("r = CloseMessageBox()"), "-1") << "no box is open";
    m_page.MarkMessageBoxShown();
    EXPECT_EQ(Run("r = CloseMessageBox()"), "0");
    EXPECT_FALSE(m_page.IsMessageBoxShown());
    // The box is open again, but m_page is no longer the current interface. The call fails and the
    // box stays open, so the function doesn't reach for an interface it was given earlier.
    m_page.MarkMessageBoxShown();
    m_core.curInterface = nullptr;
    EXPECT_EQ(Run("r = CloseMessageBox()"), "-1");
    EXPECT_TRUE(m_page.IsMessageBoxShown());
}

TEST_F(ScriptInterfaceApiTest, MaskAndColourFilters)
{
    // Three calls leave two notes: a nil picture name never reaches the core.
    Run("CreateMask('Pics\\\\Mask.tga')\nCreateMask(nil)\nDestroyMask()");
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"CreateMask Pics\\Mask.tga", "DestroyMask"}));
    m_core.calls.clear();
    // The colour filter functions can be called and give no result, but they ask nothing of the
    // core or the page.
    EXPECT_EQ(Run("r = CreateColorFilter(255, 0, 0)"), "nil");
    EXPECT_EQ(Run("r = DestroyColorFilter()"), "nil");
    EXPECT_TRUE(m_core.calls.empty());
    EXPECT_TRUE(m_pageCalls.empty());
    // Although the function has no effect, its arguments are still checked, so a call with two of
    // the three components logs an error.
    EXPECT_NE(Run("CreateColorFilter(1, 2)"), "");
    EXPECT_NE(m_fixture.Log().find("error in function 'CreateColorFilter'."), std::string::npos);
}

TEST_F(ScriptInterfaceApiTest, PuzzleScreens)
{
    EXPECT_EQ(Run("r = StopPuzzleIm()"), "0");
    Run("PausePuzzle()\nResumePuzzle()");
    // The list has gathered the notes of both chunks, so it checks the order as well as which core
    // function each script name reaches.
    EXPECT_EQ(m_core.calls, (std::vector<std::string>{"CloseScreenNow", "SuspendScreen", "ResumeScreen"}));
}

// Which sound manager a dialogue line plays in.
TEST_F(ScriptInterfaceApiTest, PlayDialogChoosesTheSceneOrTheInterfaceSoundManager)
{
    CTestScreen screen;
    CTestScreen sceneDialogScreen;
    sceneDialogScreen.SetSceneDialog(true);
    struct Case {
        const char* what;
        bool scene;                  // an activated scene with its sound manager
        CScriptOwner* screen;        // the open screen
        bool interface;              // a current interface
        bool pageSound;              // the interface has its sound manager
        const char* answer;
        CSoundManagerEx* expected;  // null: the interface is not asked
    };
    // The scene's manager is used when a scene is active and either no screen is open or the open
    // screen carries the scene-dialogue flag. Otherwise the interface's own manager is used, and
    // the call fails if it has none. Whichever manager would be chosen, the line is played by the
    // current interface, so without one the answer is -1 even for an active scene.
    const Case kCases[] = {
        {"scene, no screen", true, nullptr, true, true, "0", &m_sceneSound},
        {"scene under a screen", true, &screen, true, true, "0", &m_pageSound},
        {"scene under a screen that lets it speak", true, &sceneDialogScreen, true, true, "0", &m_sceneSound},
        {"no scene", false, nullptr, true, true, "0", &m_pageSound},
        {"no scene, interface without sound", false, nullptr, true, false, "-1", nullptr},
        {"scene under a screen, no interface", true, &screen, false, true, "-1", nullptr},
        {"scene but no interface to play it", true, nullptr, false, true, "-1", nullptr},
    };
    for (const Case& c : kCases) {
        // All four inputs are set again for each case, because the fixture is shared by the whole
        // table and a value left over would change the next choice.
        m_core.sceneSound = c.scene ? &m_sceneSound : nullptr;
        m_core.screen = c.screen;
        m_core.curInterface = c.interface ? &m_page : nullptr;
        m_page.UseSoundManager(c.pageSound ? &m_pageSound : nullptr);
        // Without this reset, a case that must not reach the interface would still show the
        // manager of the case before it.
        m_page.lastManager = nullptr;
        m_pageCalls.clear();
        EXPECT_EQ(Run("r = PlayDialog('Keeper', 0, 501, 255, 255, 255)"), c.answer) << c.what;
        EXPECT_EQ(m_pageCalls.size(), c.expected ? 1u : 0u) << c.what;
        EXPECT_EQ(m_page.lastManager, c.expected) << c.what;
    }
}

TEST_F(ScriptInterfaceApiTest, PlayDialogPacksTheLowBitsOfEachComponentAndReportsTheInterfacesAnswer)
{
    // Only the low eight bits of each component are kept, with no clamping: 300 is 0x12C and gives
    // 2C, -1 gives FF, and 4660 is 0x1234 and gives 34. With FF on top as alpha the colour becomes
    // FF2CFF34.
    EXPECT_EQ(Run("r = PlayDialog('Keeper', 2, 501, 300, -1, 4660)"), "0");
    EXPECT_EQ(m_pageCalls, (std::vector<std::string>{"PlayDialog Keeper 2 501 FF2CFF34 page"}));
    m_page.dialogAnswer = false;
    EXPECT_EQ(Run("r = PlayDialog('Keeper', 2, 501, 0, 0, 0)"), "-1");
    m_pageCalls.clear();
    // A nil name is refused before the interface is asked, unlike the call above, whose -1 is the
    // interface's own refusal.
    EXPECT_EQ(Run("r = PlayDialog(nil, 2, 501, 0, 0, 0)"), "-1");
    EXPECT_TRUE(m_pageCalls.empty());
}

// A line id below 0 plays nothing and ends at once for the waiting scripts,
// each heard once.
TEST_F(ScriptInterfaceApiTest, ANegativeLineEndsAtOnceForTheSoundManagersScriptAndTheInterfaces)
{
    const int32_t scene = ListeningScript("scene");
    const int32_t page = ListeningScript("page");
    struct Case {
        int32_t managerScript;
        const char* heard;
    };
    // The sound manager's script is told first and the interface's script second. When both are
    // the same script it hears the end once, and a manager script of -1 means that only the
    // interface's script is told.
    const Case kCases[] = {
        {scene, "scene:-1011;page:-1011;"},
        {page, "page:-1011;"},
        {-1, "page:-1011;"},
    };
    m_page.UseScript(page);
    for (const Case& c : kCases) {
        m_pageSound.SetNotifyScript(c.managerScript);
        m_fixture.Eval("HEARD = ''");
        // HEARD is read in the same chunk straight after the call, so the notifications must have
        // arrived before PlayDialog returned. The leading "0 " is the call's own answer.
        EXPECT_EQ(Run("local answer = PlayDialog('Keeper', 0, -1, 0, 0, 0)\nr = answer .. ' ' .. HEARD"),
                  std::string("0 ") + c.heard)
            << c.managerScript;
    }
    EXPECT_TRUE(m_pageCalls.empty()) << "nothing is played";
    // A negative line needs no interface, whereas a real line would fail here with -1. The scene's
    // manager supplies the only listener, and the line id is passed on as it is: -3, 0, 1, 1 reads
    // "-3011".
    m_core.curInterface = nullptr;
    m_core.sceneSound = &m_sceneSound;
    m_sceneSound.SetNotifyScript(scene);
    m_fixture.Eval("HEARD = ''");
    EXPECT_EQ(Run("local answer = PlayDialog('Keeper', 0, -3, 0, 0, 0)\nr = answer .. ' ' .. HEARD"), "0 scene:-3011;");
}

TEST_F(ScriptInterfaceApiTest, MultipleChoiceAndStopDialog)
{
    // The five numbers pass through unchanged, and the six that follow form two colours packed as
    // for a single line. The first red is 256, whose low eight bits are 0, so the colour is
    // FF000102.
    EXPECT_EQ(Run("r = PlayMultipleChoiceDialog('Keeper', 1, 2, 3, 4, 5, 256, 1, 2, 255, 255, 255)"), "0");
    m_page.dialogAnswer = false;
    EXPECT_EQ(Run("r = PlayMultipleChoiceDialog('Keeper', 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0)"), "-1");
    EXPECT_EQ(Run("r = StopDialog()"), "0");
    // The second entry belongs to the call that answered -1: the interface was asked and refused.
    EXPECT_EQ(m_pageCalls, (std::vector<std::string>{
                               "PlayMultipleChoiceDialog Keeper 1 2 3 4 5 FF000102 FFFFFFFF",
                               "PlayMultipleChoiceDialog Keeper 1 2 3 4 5 FF000000 FF000000", "StopDialog"}));
    m_core.curInterface = nullptr;
    EXPECT_EQ(Run("r = PlayMultipleChoiceDialog('Keeper', 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0)"), "-1");
    EXPECT_EQ(Run("r = StopDialog()"), "-1");
}

TEST_F(ScriptInterfaceApiTest, TheInventoryIsTheMainInterfaces)
{
    CItem key("Key");
    CItem lamp("Lamp");
    m_core.items["Key"] = &key;
    m_core.items["Lamp"] = &lamp;
    struct Case {
        const char* call;
        const char* answer;
    };
    // The rows share one inventory and depend on their order. Key is added once, found as 'KEY'
    // and removed as 'key', so the next removal fails and the last query gives 0. Lamp is known to
    // the core but never added, which is a plain 0, while a nil name is an error and gives -1.
    const Case kCases[] = {
        {"r = AddInventoryItem('Key')", "0"},
        {"r = AddInventoryItem('Key')", "-1"},  // listed already
        {"r = AddInventoryItem('Ghost')", "-1"},
        {"r = AddInventoryItem(nil)", "-1"},
        {"r = IsItemInInventory('KEY')", "1"},
        {"r = IsItemInInventory('Lamp')", "0"},
        {"r = IsItemInInventory(nil)", "-1"},
        {"r = SupInventoryItem('key')", "0"},
        {"r = SupInventoryItem('Key')", "-1"},
        {"r = IsItemInInventory('Key')", "0"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    EXPECT_TRUE(m_page.GetItems().empty()) << "the current interface is not the inventory";
    // Key is still known to the core and m_page is still current, but neither helps: without a
    // main interface all three functions fail.
    m_core.mainInterface = nullptr;
    for (const char* call : {"r = AddInventoryItem('Key')", "r = SupInventoryItem('Key')", "r = IsItemInInventory('Key')"})
        EXPECT_EQ(Run(call), "-1") << call;
}

TEST_F(ScriptInterfaceApiTest, DraggingOnTheCurrentInterface)
{
    CItem key("Key");
    CItem unnamed("");
    m_core.items["Key"] = &key;
    m_core.items["Unnamed"] = &unnamed;
    struct Case {
        const char* call;
        const char* answer;
    };
    // The rows follow one drag from start to end, so their order matters. A nil name is refused
    // and leaves the dragged Key in place, while an unknown name answers 0 and ends the drag. The
    // item with an empty name shows that GetDraggedItemName gives "" for it and nil only when
    // nothing is dragged. RemDraggedItem ends the drag even when given nil.
    const Case kCases[] = {
        {"r = HasDraggedItem()", "0"},
        {"r = GetDraggedItemName()", "nil"},
        {"r = SetDraggedItem('Key')", "0"},
        {"r = IsDraggedItem('KEY')", "1"},
        {"r = IsDraggedItem('Lamp')", "0"},
        {"r = IsDraggedItem(nil)", "-1"},
        {"r = GetDraggedItemName()", "Key"},
        {"r = SetDraggedItem(nil)", "-1"},
        {"r = HasDraggedItem()", "1"},
        {"r = SetDraggedItem('Ghost')", "0"},  // no such item: the drag ends
        {"r = HasDraggedItem()", "0"},
        {"r = SetDraggedItem('Unnamed')", "0"},
        {"r = GetDraggedItemName()", ""},
        {"r = IsDraggedItem('')", "1"},
        {"r = RemDraggedItem(nil)", "0"},
        {"r = HasDraggedItem()", "0"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    Run("UndoDrag()");
    EXPECT_EQ(m_pageCalls, (std::vector<std::string>{"UndoDrag"}));

    // Without an interface the functions that answer with a number give -1, the name is nil as if
    // nothing were dragged, and UndoDrag does nothing, which leaves the single earlier note.
    m_core.curInterface = nullptr;
    for (const char* call : {"r = SetDraggedItem('Key')", "r = RemDraggedItem('Key')", "r = IsDraggedItem('Key')",
                             "r = HasDraggedItem()"})
        EXPECT_EQ(Run(call), "-1") << call;
    EXPECT_EQ(Run("r = GetDraggedItemName()"), "nil");
    Run("UndoDrag()");
    EXPECT_EQ(m_pageCalls.size(), 1u);
}

// GetWidgetItem looks at the root's own children with case; SetNotifyWidget
// finds nested widgets without it.
TEST_F(ScriptInterfaceApiTest, WidgetsByName)
{
    CWidgetContainer* root = m_page.GetRoot();
    root->AddChild(WidgetWith("Slot", "Key"), false);
    root->AddChild(WidgetWith("Empty", nullptr), false);
    auto* panel = new CWidgetContainer("Panel", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, true, false);
    // The pointer is kept so that the widget's state can be checked directly after the script
    // calls, since GetWidgetItem can't reach a widget inside the panel.
    CWidget* nested = WidgetWith("Lever", "LeverItem");
    panel->AddChild(nested, false);
    root->AddChild(panel, false);

    struct Case {
        const char* call;
        const char* answer;
    };
    // GetWidgetItem gives the same empty text for a missing widget, a widget without an item and a
    // nil name, so a script can't tell these apart. SetNotifyWidget does report a missing widget,
    // with -1.
    const Case kCases[] = {
        {"r = GetWidgetItem('Slot')", "Key"},   {"r = GetWidgetItem('SLOT')", ""},
        {"r = GetWidgetItem('Empty')", ""},     {"r = GetWidgetItem('Lever')", ""},
        {"r = GetWidgetItem('Ghost')", ""},     {"r = GetWidgetItem(nil)", ""},
        {"r = SetNotifyWidget('LEVER', 0)", "0"}, {"r = SetNotifyWidget('Ghost', 0)", "-1"},
        {"r = SetNotifyWidget(nil, 1)", "-1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    EXPECT_FALSE(nested->IsEnabled());
    EXPECT_FALSE(nested->GetItem()->IsEnabled()) << "the state reaches the widget's item";
    // The widget is already off here, so a 2 taken as on would show at once. The call still
    // answers 0, because the widget was found.
    EXPECT_EQ(Run("r = SetNotifyWidget('lever', 2)"), "0") << "only 1 counts as on";
    EXPECT_FALSE(nested->IsEnabled());
    EXPECT_EQ(Run("r = SetNotifyWidget('lever', 1)"), "0");
    EXPECT_TRUE(nested->IsEnabled());
    EXPECT_TRUE(nested->GetItem()->IsEnabled());

    m_core.curInterface = nullptr;
    EXPECT_EQ(Run("r = GetWidgetItem('Slot')"), "");
    EXPECT_EQ(Run("r = SetNotifyWidget('Lever', 1)"), "-1");
}

TEST_F(ScriptInterfaceApiTest, SendCommandInterfaceAnswersTheInterfacesText)
{
    EXPECT_EQ(Run("r = SendCommandInterface('Open', 'Map 2')"), "Open:Map 2");
    EXPECT_EQ(Run("r = SendCommandInterface('Silent', '')"), "nil");
    EXPECT_EQ(Run("r = SendCommandInterface(nil, '')"), "nil");
    EXPECT_EQ(Run("r = SendCommandInterface('Open', nil)"), "nil");
    // Four calls leave two notes: a nil command or argument never reaches the interface. An empty
    // argument does, which is why the second note ends in a space.
    EXPECT_EQ(m_pageCalls, (std::vector<std::string>{"ExecuteCommand Open Map 2", "ExecuteCommand Silent "}));
    m_core.curInterface = nullptr;
    EXPECT_EQ(Run("r = SendCommandInterface('Open', 'Map')"), "nil");
}

TEST_F(ScriptInterfaceApiTest, ClearInputEventLeavesTheScriptsCopyOfTheButtons)
{
    // Both button fields of the core start equal, so the clear can show which one it touches.
    // Afterwards clickButtons is 0 while GetInputEvent still answers 4, so a script can go on
    // reading the click after clearing it.
    m_core.clickButtons = 4;
    m_core.inputButtons = 4;
    EXPECT_EQ(Run("r = GetInputEvent()"), "4");
    Run("ClearInputEvent()");
    EXPECT_EQ(m_core.clickButtons, 0);
    EXPECT_EQ(Run("r = GetInputEvent()"), "4");
}
