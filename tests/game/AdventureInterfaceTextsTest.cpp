/*
 * These tests drive the adventure interface through its spoken lines, choice list, text panels,
 * scrolling text and command words, then read the result back from the panels, the sounds and the
 * core. The fixture feeds it a small string table, an interface script and a sound front end that
 * can open a single wave file. The interface is installed as both pages of the core and works with
 * a dialog manager the fixture owns, so the tests and the interface share that state. Keyboard,
 * mouse and workshop inventory are reached through global accessors, so a test that presses a key
 * or button has to release it again.
 */
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureInterface.h"
#include "game/WorkshopInventory.h"
#include "sound/Sound.h"
#include "tests/support/SoundFrontEnd.h"
#include "tests/support/StringTableWriter.h"
#include "tests/ui/UiItemFixture.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds on the UI item fixture, which supplies the core, its screen and the recorded quads, and
// adds a created interface with a dialog manager attached.
class AdventureTextsTest : public UiItemTest {
protected:
    // The order matters: the string table and the script are in place before Create reads the
    // script, and the core already knows the interface as its page by then. The checks are EXPECT
    // because a fatal gtest assertion cannot be used in a constructor.
    AdventureTextsTest()
    {
        CStringTableWriter strings;
        strings.Add(12, "The gate is locked");
        strings.Add(20, "Who goes there?", "BLABLA.WAV");
        strings.Add(21, "A traveller.", "Gate");
        strings.Add(22, "Ask about the key", "blabla.wav");
        strings.Add(23, "Ask about the tower");
        strings.Add(4990, "What do you say?");
        const std::vector<uint8_t> table = strings.Build();
        EXPECT_TRUE(m_core->GetStringManager().Load(table));
        AddScript("Scp\\Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n");
        m_hud = std::make_unique<CAdventureInterface>(1024, 768);
        m_core->SetPages(m_hud.get(), m_hud.get());
        EXPECT_TRUE(m_hud->Create("Scp\\Interface.scp"));
        m_core->SetDialogManager(&m_dialogs);
    }
    // The core holds plain pointers to the dialog manager and the interface, so it is given null
    // before the dialog manager, a member, goes away. The space key is released because the
    // keyboard outlives the fixture and a later test would still see it down.
    ~AdventureTextsTest() override
    {
        m_core->SetDialogManager(nullptr);
        m_hud.reset();
        m_core->SetPages(nullptr, nullptr);
        GetWorkshopInventory().SetInterface(nullptr);
        Space(false);
    }
    // Presses or releases the space bar in the shared keyboard state. The key constant is the
    // game's own code and has to be turned into the platform's code first.
    static void Space(bool down)
    {
        GetKeyboard().SetKeyDown(GetKeyboard().ToPlatformCode(CAdventureInterface::kKeySpace), down);
    }
    // The cast is unchecked, so this is for the plain text panels, used here as 1 and 2. Panel 3
    // holds the choice list, which the tests read as a CLinkTextItem.
    CTxtItem& Text(int32_t panel) { return *static_cast<CTxtItem*>(m_hud->GetDialogue(panel)->GetItem()); }
    // Runs one command word. An empty optional means that the word gave no result, which is the
    // answer both for an unknown word and for a known one that returns nothing.
    std::optional<std::string> Word(const char* word, const char* argument = "")
    {
        return m_hud->ExecuteCommand(word, argument);
    }

    // The placeholder wave is the single file this front end can open, so a voice under OGG fails
    // to open and the fallback path is taken.
    TestSupport::CSoundFrontEnd m_sound{{"wav\\Blabla.wav"}};
    CAdventureDialogManager m_dialogs;
    std::unique_ptr<CAdventureInterface> m_hud;
};

// The comparison with the placeholder's name is exact, case included. "BLABLA.WAV" gives the wave
// itself, while "blabla.wav" is an ordinary name that gets the folder in front and ".ogg" after
// its existing extension.
TEST_F(AdventureTextsTest, TheVoiceFileIsTheOggFileUnlessItIsExactlyThePlaceholder)
{
    EXPECT_EQ(CAdventureInterface::VoiceFile("BLABLA.WAV"), "wav\\Blabla.wav");
    EXPECT_EQ(CAdventureInterface::VoiceFile("blabla.wav"), "OGG\\blabla.wav.ogg");
    EXPECT_EQ(CAdventureInterface::VoiceFile("Gate"), "OGG\\Gate.ogg");
}

TEST_F(AdventureTextsTest, AVoiceThatCannotBeOpenedFallsBackToThePlaceholder)
{
    ASSERT_TRUE(m_hud->PlayVoice(22, &m_sound.Sounds()));
    EXPECT_EQ(m_sound.Sound("22").GetFileName(), "wav\\Blabla.wav");
    EXPECT_EQ(m_hud->GetDialogSoundName(), "22");
    EXPECT_FALSE(m_hud->PlayVoice(99, &m_sound.Sounds())) << "no such string";
    EXPECT_FALSE(m_hud->PlayVoice(21, nullptr)) << "no sound manager";
    TestSupport::CSoundFrontEnd silent({});
    EXPECT_FALSE(m_hud->PlayVoice(21, &silent.Sounds())) << "neither the voice nor the placeholder";
}

TEST_F(AdventureTextsTest, PlayDialogShowsOrHidesTheSubtitleByModeAndSetting)
{
    struct Case {
        int32_t mode;
        bool subtitles;
        bool shownBefore;
        bool shownAfter;
    };
    // Modes 0 and -1 show the subtitle when the setting is on. With it off, mode 0 hides a panel
    // that was showing. Mode -2 leaves the panel as it was, whatever the setting, which is why its
    // rows start from both a hidden and a visible panel.
    const Case cases[] = {
        {0, true, false, true},  {0, false, true, false}, {-1, true, false, true}, {-1, false, false, false},
        {-2, true, false, false}, {-2, true, true, true},  {-2, false, true, true},
    };
    for (const Case& c : cases) {
        m_hud->StopDialog();
        m_hud->SetSubtitles(c.subtitles);
        // The starting visibility and text are set after StopDialog and SetSubtitles, so the case
        // begins from its listed values whatever those calls did to the panel.
        m_hud->GetDialogue(1)->SetVisible(c.shownBefore);
        Text(1).SetText("before");
        ASSERT_TRUE(m_hud->PlayDialog("", c.mode, 21, 0xFFFFFFFF, &m_sound.Sounds())) << c.mode;
        EXPECT_EQ(m_hud->GetDialogue(1)->IsVisible(), c.shownAfter) << c.mode << " " << c.subtitles;
        if (c.mode == -2)
            EXPECT_EQ(Text(1).GetText(), "before") << "a line of mode -2 is heard without text";
        else if (c.subtitles)
            EXPECT_EQ(Text(1).GetText(), "A traveller.");
        // Being in a dialog and locking the scene follow from the line being played, not from its
        // text being visible, so both hold in the silent-text cases too.
        EXPECT_TRUE(m_hud->IsInDialog());
        EXPECT_TRUE(m_hud->IsSceneLocked());
    }
    m_hud->StopDialog();
    EXPECT_FALSE(m_hud->IsSceneLocked());
    EXPECT_FALSE(m_hud->PlayDialog("", 0, 99, 0xFFFFFFFF, &m_sound.Sounds())) << "no such line";
}

TEST_F(AdventureTextsTest, SpaceCutsAVoiceOnceAndNothingDuringTheChoiceList)
{
    m_hud->ShowCursor(false);
    ASSERT_TRUE(m_hud->PlayDialog("", 0, 21, 0xFFFFFFFF, &m_sound.Sounds()));
    ASSERT_TRUE(m_sound.Sound("21").IsPlaying());
    // The key has to be down before Update, because Update is where the interface looks at it and
    // cuts the voice.
    Space(true);
    m_hud->Update(10);
    EXPECT_TRUE(m_hud->IsVoiceCut());
    // A cut may remove the sound or merely stop it. HasSound is asked first so that Sound is not
    // called for a name that is gone.
    EXPECT_FALSE(m_sound.Sounds().HasSound("21") && m_sound.Sound("21").IsPlaying());
    EXPECT_FALSE(m_hud->GetDialogue(1)->IsFadingIn()) << "the line fades out";
    EXPECT_FALSE(m_hud->CutVoice()) << "a voice is cut once";

    m_hud->StopDialog();
    m_hud->ShowCursor(false);
    m_dialogs.AddSubject("R_Key", 22, true);
    m_hud->ShowChoices();
    // The cursor is hidden as in the first half, so the choice list is what differs when the same
    // key press leaves the voice alone.
    m_hud->ShowCursor(false);
    ASSERT_TRUE(m_hud->PlayVoice(21, &m_sound.Sounds()));
    // One update with the key up makes the next press a fresh one. Without it the key would still
    // be held from the first half, and that could explain why nothing is cut.
    Space(false);
    m_hud->Update(20);
    Space(true);
    m_hud->Update(30);
    EXPECT_FALSE(m_hud->IsVoiceCut()) << "the choice list is up";
}

// A line is cut by a fresh press of the left button as the frame sampled it;
// a press an item took (its button cleared that frame), held on over the next
// frames, is not one: the retort it chose is heard.
TEST_F(AdventureTextsTest, OnlyAFreshLeftPressCutsAVoice)
{
    struct Case {
        uint8_t down, wasDown;
        bool cut;
    };
    // Just the first row is a new press, down now and up in the frame before. The others are a
    // held button, an idle one and a release.
    const Case kCases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : kCases) {
        m_hud->StopDialog();
        m_hud->ShowCursor(false);
        // The frame before reads the button up: a press taken and cleared.
        m_core->GetMouseButtons()[0] = m_core->GetLastMouseButtons()[0] = 0;
        // This update leaves the interface having last seen the button up. In the row {1, 1} a
        // comparison with its own memory would take the button for newly pressed; the core's
        // sampled previous state says it was held.
        m_hud->Update(5);
        ASSERT_TRUE(m_hud->PlayDialog("", 0, 21, 0xFFFFFFFF, &m_sound.Sounds()));
        m_core->GetMouseButtons()[0] = c.down;
        m_core->GetLastMouseButtons()[0] = c.wasDown;
        m_hud->Update(10);
        EXPECT_EQ(m_hud->IsVoiceCut(), c.cut) << int(c.down) << " after " << int(c.wasDown);
    }
    m_core->GetMouseButtons()[0] = m_core->GetLastMouseButtons()[0] = 0;
}

TEST_F(AdventureTextsTest, TheChoiceListIsALinkPerRetortWithItsHeading)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, int32_t, int32_t>> subjects;  // name, id, flags
        std::vector<const char*> told;
        std::string expected;
        std::string links;  // the list's links, "_" for the second kind
    };
    // The flags add up from bits: 1 alone gives an ordinary link, 3 is 1 + 2 and the 2 hides the
    // subject, 5 is 1 + 4 and the 4 gives a link of the second kind. A told retort gets the same
    // "_" mark as flag 4. The heading carries no link and is followed by an empty line.
    const Case cases[] = {
        {"plain", {{"R_Key", 22, 1}, {"R_Tower", 23, 1}}, {}, "@22[Ask about the key]\r\n@23[Ask about the tower]\r\n", "@22 @23 "},
        {"heading", {{"Head", 4990, 1}, {"R_Key", 22, 1}}, {}, "What do you say?\r\n\r\n@22[Ask about the key]\r\n", "@22 "},
        {"hidden", {{"R_Key", 22, 3}, {"R_Tower", 23, 1}}, {}, "@23[Ask about the tower]\r\n", "@23 "},
        {"only hidden", {{"R_Key", 22, 2}}, {}, "", ""},
        {"told", {{"R_Key", 22, 1}, {"R_Tower", 23, 1}}, {"R_Key"}, "_22[Ask about the key]\r\n@23[Ask about the tower]\r\n", "_22 @23 "},
        {"flag 4", {{"R_Tower", 23, 5}}, {}, "_23[Ask about the tower]\r\n", "_23 "},
    };
    for (const Case& c : cases) {
        m_dialogs.ResetSubjects();
        for (const auto& [name, id, flags] : c.subjects) {
            m_dialogs.AddSubject(name, id, true);
            // AddSubject gives the subject flags of its own, so all bits are cleared first and the
            // case's bits set afterwards. The subject then has exactly the listed flags.
            m_dialogs.SetDialogFlag(name, ~0, false);
            m_dialogs.SetDialogFlag(name, flags, true);
        }
        for (const char* told : c.told)
            m_dialogs.SetRetortTold(told);
        m_hud->ShowChoices();
        EXPECT_EQ(m_hud->GetChoiceText(), c.expected) << c.what;
        // A cast to a reference throws if panel 3 holds another kind of item, which fails the test
        // instead of reading the wrong object.
        const auto& list = dynamic_cast<const CLinkTextItem&>(*m_hud->GetDialogue(3)->GetItem());
        std::string links;
        // The string number of each answer is kept in the entry's card, and its base state tells
        // the two kinds apart. Rebuilding the marks from the entries checks the parsed links
        // separately from the raw text.
        for (const CLinkTextItem::Entry& entry : list.GetEntries())
            links += (entry.baseState == CLinkTextItem::kSecondKind ? "_" : "@") + std::to_string(entry.card) + " ";
        EXPECT_EQ(links, c.links) << c.what;
        EXPECT_EQ(list.GetStrippedText().find_first_of("@[]"), std::string::npos) << c.what;
        EXPECT_TRUE(list.IsEnabled()) << "the list takes the player's click: " << c.what;
        EXPECT_TRUE(m_hud->GetDialogue(3)->IsVisible()) << c.what;
        EXPECT_EQ(m_hud->GetTextMode(), 2);
        EXPECT_TRUE(m_hud->IsInChoiceList());
        m_hud->StopDialog();
    }
}

// The answers sit at the panel's left edge, their lines centred on the
// panel's middle.
TEST_F(AdventureTextsTest, TheChoiceListIsCentredVerticallyInItsPanel)
{
    m_dialogs.ResetSubjects();
    for (const auto& [name, id] : {std::pair{"R_Key", 22}, std::pair{"R_Tower", 23}}) {
        m_dialogs.AddSubject(name, id, true);
        m_dialogs.SetDialogFlag(name, ~0, false);
        m_dialogs.SetDialogFlag(name, 1, true);
    }
    m_hud->ShowChoices();
    const auto& list = dynamic_cast<const CLinkTextItem&>(*m_hud->GetDialogue(3)->GetItem());
    const auto& entries = list.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // The item's height is a fraction of the screen, so it is scaled to pixels and rounded to the
    // nearest one before being compared with the entries' rectangles.
    const int32_t panelHeight = int32_t(list.GetHeight() * m_core->GetScreenHeight() + 0.5f);
    ASSERT_GT(panelHeight, 4 * entries[0].rect.Height()) << "room above and below two lines";
    // Every answer ends its line, so the block laid out is centred with the
    // empty line after the last answer: the answers stand at most a line
    // above the middle.
    const int32_t line = entries[0].rect.Height();
    // With lines of height h, two answers and the empty line make a block of 3h. Centred, it
    // starts 1.5h above the panel's middle, so the middle of the two answers lies 0.5h above it,
    // within the tolerance of one line.
    const int32_t middle = (entries.front().rect.top + entries.back().rect.bottom) / 2;
    EXPECT_GT(entries.front().rect.top, line) << "not at the top";
    EXPECT_NEAR(middle, panelHeight / 2, line) << "answers from " << entries.front().rect.top << " to "
                                               << entries.back().rect.bottom << " in " << panelHeight;
    for (const CLinkTextItem::Entry& entry : entries)
        EXPECT_EQ(entry.rect.left, 0) << entry.label;
    m_hud->StopDialog();
}

TEST_F(AdventureTextsTest, AFiveHundredRetortListStaysBounded)
{
    // The names differ from R_0 to R_499 while the string is the same for all, so each subject
    // adds an identical piece of text.
    for (int32_t i = 0; i < 500; ++i)
        m_dialogs.AddSubject(("R_" + std::to_string(i)).c_str(), 23, true);
    m_hud->ShowChoices();
    const std::string one = "@23[Ask about the tower]\r\n";
    // One answer takes 26 characters with its marks and line end, so the whole list must be 13000
    // long: nothing is cut off and nothing is added.
    EXPECT_EQ(m_hud->GetChoiceText().size(), 500 * one.size());
}

TEST_F(AdventureTextsTest, ARetortWithoutLineLeavesThePlayerInControl)
{
    m_dialogs.AddSpeaker("Keeper", 0xFFC8B428);
    m_dialogs.AddSubject("Q_1", 1, true);
    // String 501 is not in the table. The subject can still start and has a current retort, but
    // StartRetort finds no line to play and must return without entering the dialog state.
    m_dialogs.AddSubjectRetort("Q_1", "Keeper", 501);
    ASSERT_TRUE(m_dialogs.StartSubject("Q_1"));
    ASSERT_NE(m_dialogs.GetCurrentRetort(), nullptr);
    EXPECT_FALSE(m_hud->StartRetort());
    EXPECT_FALSE(m_hud->IsInDialog());
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn()) << "the cursor stays with the player";

}

TEST_F(AdventureTextsTest, StopDialogCentresTheMouseOnlyAfterChoices)
{
    // Both rounds start from the same mouse position and the same line, so the choice list is what
    // decides whether StopDialog moves the mouse away from x = 3.
    for (const bool choices : {false, true}) {
        GetMouse().SetPosition(3, 4);
        ASSERT_TRUE(m_hud->PlayDialog("", 0, 21, 0xFFFFFFFF, &m_sound.Sounds()));
        if (choices)
            m_hud->ShowChoices();
        m_hud->StopDialog();
        EXPECT_EQ(GetMouse().GetX() != 3, choices) << choices;
        EXPECT_FALSE(m_hud->IsInDialog());
    }
}

TEST_F(AdventureTextsTest, TheTextModeChoosesThePanelAndHideHudRecordsIt)
{
    struct Case {
        int32_t mode;
        int32_t panel;
    };
    // Modes 1 and 2 have panels of their own, and 0 and 7 both end on panel 1, though the mode is
    // still reported as 7. Each mode differs from the one before it, so each step is a real
    // change, and panel 1 is shown beforehand to make the hiding observable.
    for (const Case c : {Case{1, 2}, Case{2, 3}, Case{0, 1}, Case{7, 1}}) {
        m_hud->GetDialogue(1)->SetVisible(true);
        m_hud->SetTextMode(c.mode);
        EXPECT_EQ(m_hud->GetTextMode(), c.mode);
        EXPECT_EQ(m_hud->GetCurrentPanel(), m_hud->GetDialogue(c.panel)) << c.mode;
        EXPECT_FALSE(m_hud->GetDialogue(1)->IsVisible()) << "a change hides every panel at once";
    }
    m_hud->SetTextMode(1);
    CWidgetContainer borrower("Borrower", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    CAdventureInterface::HudState state;
    // HideHud stores mode 1 in the caller's state. The mode is then changed to 2, so finding 1
    // again after RestoreHud shows that it came from that state.
    m_hud->HideHud(&borrower, state);
    EXPECT_EQ(state.textMode, 1);
    m_hud->SetTextMode(2);
    m_hud->RestoreHud(&borrower, state, true);
    EXPECT_EQ(m_hud->GetTextMode(), 1);
    // The cleared text is a single space and not an empty string, so a comparison with "" would
    // fail here.
    EXPECT_EQ(Text(2).GetText(), " ") << "the clear-text flag hides the text";
}

// A page that says the workshop is open.
class CWorkshopPage : public CInterface {
public:
    CWorkshopPage() : CInterface(1024, 768) {}
    // Answers one word and returns nothing for the rest, so the backdrop test gets an open
    // workshop without building a real one. The comparison is case sensitive.
    std::optional<std::string> ExecuteCommand(const char* word, const char*) override
    {
        return std::string(word) == "IsInAtelier" ? std::optional<std::string>("1") : std::nullopt;
    }
};

TEST_F(AdventureTextsTest, TheTextBackdropFollowsThePanelAndIsLeftOutInTheWorkshop)
{
    struct Case {
        int32_t mode;
        float left, right;
    };
    // Pixels of the 800 x 600 test screen.
    for (const Case c : {Case{0, 107.0f, 696.0f}, Case{2, 107.0f, 696.0f}, Case{1, 85.0f, 714.0f}}) {
        m_hud->SetTextMode(c.mode);
        // The recorded quads pile up over the test, so the count taken before the call is what
        // shows that this call drew something.
        const size_t before = DrawnQuads().size();
        m_hud->DrawTextBackdrop(128);
        const auto quads = DrawnQuads();
        ASSERT_GT(quads.size(), before) << c.mode;
        // Start values far outside the screen let the first corner replace both, after which the
        // loop narrows them to the extent of the last quad drawn.
        float left = 1e9f, right = -1e9f;
        for (const Corner& corner : quads.back()) {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
        }
        EXPECT_NEAR(left, c.left, 1.5f) << c.mode;
        EXPECT_NEAR(right, c.right, 1.5f) << c.mode;
    }
    CWorkshopPage workshop;
    // The workshop page takes the first place while the interface stays in the second. The
    // interface can still be called directly, but the page the core now has in front reports the
    // workshop as open.
    m_core->SetPages(&workshop, m_hud.get());
    const size_t before = DrawnQuads().size();
    m_hud->DrawTextBackdrop(128);
    EXPECT_EQ(DrawnQuads().size(), before) << "no backdrop while the workshop is open";
    // The page is a local object, so the core has to be pointed back at the interface before it
    // goes out of scope.
    m_core->SetPages(m_hud.get(), m_hud.get());
}

TEST_F(AdventureTextsTest, CommandWordsKeepTheirDefaults)
{
    // The info line is filled first, since a line that was never shown would be invisible whether
    // or not the word hides it.
    m_hud->ShowInfo("Something", 0xFFFFFFFF);
    EXPECT_EQ(Word("DisplayInfo"), "1");
    EXPECT_FALSE(m_hud->GetTxtInfo()->IsVisible()) << "no argument hides the info line";

    // Any effect shows in the interface's state alone, as this word returns nothing. The value 2
    // enables the inventory just as a plain 1 would be expected to, so the argument is not limited
    // to 0 and 1.
    EXPECT_EQ(Word("InventoryEnabled", "2"), std::nullopt);
    EXPECT_TRUE(m_hud->IsInventoryEnabled());
    EXPECT_EQ(Word("InventoryEnabled", "0"), std::nullopt);
    EXPECT_FALSE(m_hud->IsInventoryEnabled());

    EXPECT_EQ(Word("lookat", "Nothing"), "1") << "words are matched without case";
    EXPECT_EQ(Word("NoSuchWord"), std::nullopt);

    EXPECT_EQ(Word("DisplayTimedMessage", "12 4000"), "1");
    EXPECT_EQ(Text(1).GetText(), "The gate is locked");
    EXPECT_EQ(Text(1).GetColour(), 0x00FFFFFFu) << "white: alpha 0 by default";

    // A sum of scores past the 32-bit range is shown whole.
    EXPECT_EQ(Word("DisplayInfoCurseur", "12 2147483647 2147483647 2"), "1");
    // 2147483647 + 2147483647 + 2 is 4294967296, exactly 2 to the power of 32. A 32-bit sum would
    // wrap round to 0, so the total has to be formed in a wider type.
    EXPECT_NE(Text(1).GetText().find("2147483647 + 2147483647 + 2 = 4294967296"), std::string::npos)
        << Text(1).GetText();

    // The words are red, green, blue and alpha, packed with alpha on top. A lone 10 becomes red
    // 0x0A, green and blue stay at 255 and alpha at 0, which gives 0x000AFFFF.
    EXPECT_EQ(Word("SetScrollTextColor", "10"), "1");
    EXPECT_EQ(m_hud->GetScrollColour(), 0x000AFFFFu) << "channels left out keep the other words' defaults";
    EXPECT_EQ(Word("SetScrollTextColor", "-1 300 0 128"), "1");
    EXPECT_EQ(m_hud->GetScrollColour(), 0x80FFFF00u) << "-1 and 300 count as 255";

    EXPECT_EQ(Word("SetScrollTextVAlign", "5"), "1");
    EXPECT_EQ(Text(1).GetVerticalAlign(), 2);
    EXPECT_EQ(Word("SetScrollTextVAlign", "0"), "1");
    EXPECT_EQ(Text(1).GetVerticalAlign(), 0);

    m_hud->GetDialogue(1)->SetVisible(true);
    EXPECT_EQ(Word("ClearText", "0"), "1");
    EXPECT_TRUE(m_hud->GetDialogue(1)->IsVisible()) << "0 fades out";
    m_hud->GetDialogue(1)->SetVisible(true);
    EXPECT_EQ(Word("ClearText", "1"), "1");
    EXPECT_FALSE(m_hud->GetDialogue(1)->IsVisible()) << "1 hides at once";

    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.AddObjectToHolding("Rope", 1);
    inventory.AddObjectToHolding("Rope", 2);
    // Two ropes are not enough and the third tips the answer to "1", so the two checks stand on
    // either side of the limit.
    EXPECT_EQ(Word("HasEnoughItem", "Rope"), "0");
    inventory.AddObjectToHolding("Rope", 3);
    EXPECT_EQ(Word("HasEnoughItem", "Rope"), "1");

    EXPECT_EQ(Word("AddEnigmeText", "23 1 255 255 255 255"), std::nullopt);
    // Centring succeeds for the string just added to the clue panel and fails for 24, which was
    // not. Adding a text does not open the panel; that takes ToggleEnigme.
    EXPECT_EQ(Word("CenterEnigmeOn", "23"), "1");
    EXPECT_EQ(Word("CenterEnigmeOn", "24"), "0");
    EXPECT_EQ(Word("IsEnigmeVisible"), "0");
    EXPECT_EQ(Word("ToggleEnigme"), std::nullopt);
    EXPECT_EQ(Word("IsEnigmeVisible"), "1");

    EXPECT_EQ(Word("GetRetortDuration", "99"), "-1.000000");
    EXPECT_EQ(Word("IsInQCM"), "0");
}

TEST_F(AdventureTextsTest, ObjectNamesAreWholeWordsOfAnyLength)
{
    // A name of 600 characters would not fit a small fixed buffer. The word after the space must
    // not become part of the name, or CountObject would find nothing.
    const std::string longName(600, 'x');
    EXPECT_EQ(Word("AddItemToInventory", (longName + " trailing").c_str()), "1");
    EXPECT_EQ(GetWorkshopInventory().CountObject(longName), 1);
}

TEST_F(AdventureTextsTest, TheScrollingTextAlignsToTheTopWhenItFillsThePage)
{
    std::string text;
    for (int i = 0; i < 7; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    // The last line end is dropped so that the text ends with its seventh line and the count is 7.
    text.resize(text.size() - 2);
    m_hud->SetScrollText(text.c_str());
    ASSERT_EQ(m_hud->GetScrollLineCount(), 7);
    EXPECT_EQ(Text(1).GetVerticalAlign(), 0);
    m_hud->SetScrollText("Short");
    EXPECT_EQ(Text(1).GetVerticalAlign(), 2);
    // The arrows: up from line 0 is refused, down stops at count - 2.
    m_hud->SetScrollText((text + "\r\nLine 7\r\nLine 8").c_str());
    m_hud->SetScrollStep(5);
    EXPECT_FALSE(m_hud->GetTxtUp()->IsEnabled());
    EXPECT_TRUE(m_hud->GetTxtDown()->IsEnabled());
    m_hud->ScrollText(m_hud->GetTxtDown());
    m_hud->ScrollText(m_hud->GetTxtDown());
    EXPECT_EQ(m_hud->GetScrollFirstLine(), 7);
    m_hud->UpdateScrollArrows();
    EXPECT_TRUE(m_hud->GetTxtUp()->IsEnabled());
    EXPECT_FALSE(m_hud->GetTxtDown()->IsEnabled());
    m_hud->SetScrollText("");
    EXPECT_EQ(m_hud->GetScrollLineCount(), 0);
    EXPECT_FALSE(m_hud->GetTxtDown()->IsEnabled());
}

}  // namespace
