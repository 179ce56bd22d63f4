// The paged viewer's page driven by its commands on the recording device:
// what the commands declare, how pages show and turn, the timer, quitting on
// a click, dragging a slider and what the viewer gives back when it goes.
#include "tests/ui/UiItemFixture.h"

#include "framework/KeyNames.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "tests/support/StringTableWriter.h"
#include "ui/KeyboardQueue.h"
#include "ui/LstBoxItem.h"
#include "ui/MediaViewer2.h"
#include "ui/MediaViewer2Interface.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <algorithm>
#include <memory>

namespace {

using Element = CMediaViewer2Element;

// The core's main interface: it notes the commands passed on to it.
class CRecordingPage : public CInterface {
public:
    CRecordingPage() : CInterface(800, 600) {}
    // The answer returned here lets a test see whether the viewer hands it back to its caller.
    std::optional<std::string> ExecuteCommand(const char* command, const char* arguments) override
    {
        // Null arguments are noted as "(none)" so that they can be told from an empty text.
        passed.push_back(std::string(command) + "|" + (arguments ? arguments : "(none)"));
        return "answer";
    }
    std::vector<std::string> passed;
};

// ActionNotify joins the action and its second value, so showing page 1 and then page 2 leaves
// "Page1;Page2;" in CHANGES. UnInitialize sets GONE, which a test can still read after the page is
// released.
const char* const kViewerScript = "VIEWER = {}\nCHANGES = ''\nUPDATES = 0\n"
                                  "function VIEWER.Initialize() return 1 end\n"
                                  "function VIEWER.UnInitialize() GONE = 1 end\n"
                                  "function VIEWER.Update(ms) UPDATES = UPDATES + 1 end\n"
                                  "function VIEWER.ActionNotify(n, a, v, v2)\n"
                                  "  if n == 'Change' then CHANGES = CHANGES .. a .. v2 .. ';' end\n"
                                  "end\n";

// Counts in the unit of a page's TIME=: with TIME=100 a step of 101 turns the page. It lives
// outside the fixture so that the time source can read it without a capture.
uint64_t g_clock = 0;

class MediaViewer2Test : public UiItemTest {
protected:
    // The clock, the script and the sprites must be in place before the page is created and its
    // commands run. Main is given to the core because commands that the viewer passes on end up
    // there.
    MediaViewer2Test()
    {
        g_clock = 5000;
        Platform::SetTimeSource([] { return g_clock * 1000000; });
        AddScript("Scp\\Viewer.scp", kViewerScript);
        WriteSprite("Spr/Button.spr", {{40, 20}, {40, 20}, {40, 20}, {40, 20}});
        WriteSprite("Spr/Thumb.spr", {{20, 20}});
        m_core->SetPages(nullptr, &m_main);
        m_core->GetInputSwitch().Set(true);
        m_page = std::make_unique<CMediaViewer2Interface>();
        EXPECT_TRUE(m_page->Create("Scp\\Viewer.scp"));
    }
    ~MediaViewer2Test() override
    {
        // The page goes first, while the core, its main interface and the clock are still there
        // for its release. Clearing the time source at the end keeps later tests off g_clock.
        m_page.reset();
        m_core->SetPages(nullptr, nullptr);
        CKeyboardQueue::Destroy();
        Platform::SetTimeSource({});
    }

    void Run(const char* command, const char* arguments = "") { m_page->ExecuteCommand(command, arguments); }
    void Frame() { m_page->Update(0); }
    // Pages are numbered from 1 as in the commands, but stored from 0. Number 0 wraps round to a
    // huge index, on which at() throws.
    const CMediaViewer2Page& Page(size_t number) const { return m_page->GetPages().at(number - 1); }
    // Here n is the place in the list, counted from 0, not the element's own index, which starts
    // at 1 on the default page.
    const Element& DefaultElement(size_t n) const { return *m_page->GetDefaultPage().elements.at(n); }
    const Element& PageElement(size_t page, size_t n) const { return *Page(page).elements.at(n); }
    // Having a widget is not enough: an element keeps its widget after its page is left, so the
    // widget must also be among the root's children.
    bool Shown(const Element& element) const
    {
        const auto& children = m_page->GetRoot()->GetChildren();
        return element.widget && std::find(children.begin(), children.end(), element.widget) != children.end();
    }
    CWidget* Widget(const char* name) const { return m_page->GetRoot()->FindWidget(name); }

    CRecordingPage m_main;
    std::unique_ptr<CMediaViewer2Interface> m_page;
};

TEST_F(MediaViewer2Test, CommandWordsIgnoreCaseAndThoseThatNeedArgumentsGoOnWithoutThem)
{
    Run("addpage", "BACK=bg.jpg");
    ASSERT_EQ(m_page->GetPages().size(), 1u);
    EXPECT_EQ(Page(1).background, "bg.jpg");
    EXPECT_EQ(Page(1).previousPage, -1);
    EXPECT_EQ(Page(1).nextPage, -1);
    EXPECT_EQ(Page(1).time, -1);

    struct Case {
        const char* command;
        const char* arguments;
        const char* passed;
    };
    // A null in the last column means that nothing may reach the main interface. AddText without
    // arguments is passed on, while AddPage without arguments is carried out by the viewer itself.
    const Case cases[] = {
        {"PlayComics", "Scp\\A.scp 3", "PlayComics|Scp\\A.scp 3"},
        {"AddText", nullptr, "AddText|(none)"},
        {"SetButtonType", nullptr, "SetButtonType|(none)"},
        {"SetColor", nullptr, "SetColor|(none)"},
        {"AddPage", nullptr, nullptr},
        {"AddSlider", nullptr, nullptr},
        {"SETBUTTONSTATE", nullptr, nullptr},
        {"displaypage", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        m_main.passed.clear();
        // The main interface answers "answer", yet the viewer returns no value even for a command
        // it passed on.
        EXPECT_FALSE(m_page->ExecuteCommand(c.command, c.arguments).has_value()) << c.command;
        EXPECT_EQ(m_main.passed, c.passed ? std::vector<std::string>{c.passed} : std::vector<std::string>{})
            << c.command;
    }
    ASSERT_EQ(m_page->GetPages().size(), 2u) << "AddPage without arguments uses its defaults";
    EXPECT_EQ(Page(2).background, "");
    EXPECT_EQ(m_page->GetCurrentPage(), 1u) << "DisplayPage without arguments shows page 1";
}

TEST_F(MediaViewer2Test, KeysOutOfOrderLeaveTheDefaultsAnAutomaticNameAndADisabledElement)
{
    // NAME= is due first, so reading stops at X=10 at once: neither the 10 nor the name is taken.
    Run("AddText", "X=10 NAME=a");
    // H= is due after W=200, so A=RIGHT is not reached and the alignment keeps its default of 4.
    // The keys before it, ID=12 and W=200, do count.
    Run("AddText", "NAME=t X=5 Y=5 T=-1 ID=12 W=200 A=RIGHT");
    Run("AddText", "NAME=u A=LEFT");
    const Element& automatic = DefaultElement(0);
    EXPECT_EQ(automatic.name, "MV_WMedia1");
    EXPECT_EQ(automatic.x, 0);
    EXPECT_FALSE(automatic.enabled);
    const Element& stopped = DefaultElement(1);
    EXPECT_EQ(stopped.name, "t");
    EXPECT_TRUE(stopped.enabled);
    EXPECT_EQ(stopped.textIds[0], 12);
    EXPECT_EQ(stopped.width, 200);
    EXPECT_EQ(stopped.height, -1);
    EXPECT_EQ(stopped.font, 0);
    EXPECT_EQ(stopped.alignment, 4);
    EXPECT_EQ(DefaultElement(2).alignment, 4) << "A= comes after the keys that were not given";
}

TEST_F(MediaViewer2Test, ColoursAndTypesApplyToWhatIsAddedAfterwards)
{
    Run("AddText", "NAME=before");
    // 300 and -1 are out of range and count as 255, 0 stays, and A=128 is 0x80, which together
    // make 0x80ffff00.
    Run("SetTextColor", "R=300 G=-1 B=0 A=128");
    // Changes entry 3 of the list colours and leaves entry 0 at its default. With A= left out the
    // alpha is 255.
    Run("SetListFocusColor", "R=1 G=2 B=3");
    Run("SetButtonType", "TYPE=1");
    Run("AddText", "NAME=after");
    Run("AddList", "NAME=L W=100 H=60");
    Run("AddButton", "NAME=b FILE=Spr\\Button.spr");
    // TYPE=1 is stored as 1 but TYPE=2 as 0, and the button added before this command keeps its 1.
    Run("SetButtonType", "TYPE=2");
    Run("AddButton", "NAME=c FILE=Spr\\Button.spr");
    EXPECT_EQ(DefaultElement(0).textColour, 0xff000000u);
    EXPECT_EQ(DefaultElement(1).textColour, 0x80ffff00u);
    EXPECT_EQ(DefaultElement(2).listColours[3], 0xff010203u);
    EXPECT_EQ(DefaultElement(2).listColours[0], 0xffffff00u);
    EXPECT_EQ(DefaultElement(3).buttonType, 1);
    EXPECT_EQ(DefaultElement(4).buttonType, 0);
    // Unlike the commands above, SetColor names an element that already exists and changes it in
    // place.
    Run("SetColor", "NAME=before R=0 G=255 B=0");
    EXPECT_EQ(DefaultElement(0).textColour, 0xff00ff00u);
}

TEST_F(MediaViewer2Test, ElementsAreNumberedFromOneOnTheDefaultPageAndFrom1000OnPages)
{
    // X= is due after the name, so ID=1 is not read; the 1 expected below is the element's number,
    // not its text id.
    Run("AddText", "NAME=title ID=1");
    Run("AddList", "NAME=Choices W=200 H=90");
    Run("AddPage", "BACK=-");
    Run("AddText", "NAME=body ID=2");
    Run("AddSprite", "NAME=logo X=10 Y=10 T=-1 FILE=Spr\\Thumb.spr");
    Run("AddButton", "NAME=ok X=300 Y=300 T=-1 FILE=Spr\\Button.spr");
    Run("AddSlider", "NAME=volume X=100 Y=400 W=200 V=20 T=-1 FILE=Spr\\Thumb.spr");
    Run("DisplayPage", "1");

    struct Case {
        const Element& element;
        int32_t index;
        const char* widget;
        const char* item;
    };
    // A list gives its name to the item and puts a W before it for the widget. The other kinds
    // shown here do the reverse: the widget has the plain name, and the item is called by its kind
    // and number, as in MV_Spr1001.
    const Case cases[] = {
        {DefaultElement(0), 1, "title", "MV_Txt1"},      {DefaultElement(1), 2, "WChoices", "Choices"},
        {PageElement(1, 0), 1000, "body", "MV_Txt1000"}, {PageElement(1, 1), 1001, "logo", "MV_Spr1001"},
        {PageElement(1, 2), 1002, "ok", "MV_Button1002"}, {PageElement(1, 3), 1003, "volume", "MV_Slider1003"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element.index, c.index) << c.item;
        ASSERT_NE(c.element.widget, nullptr) << c.item;
        EXPECT_EQ(c.element.widget->GetName(), c.widget);
        ASSERT_NE(c.element.widget->GetItem(), nullptr) << c.item;
        EXPECT_EQ(c.element.widget->GetItem()->GetName(), c.item);
        EXPECT_TRUE(Shown(c.element)) << c.item;
    }
    EXPECT_EQ(Page(1).background, "") << "BACK=- is no background";
}

TEST_F(MediaViewer2Test, APageOutOfRangeChangesNothingAndDefaultWidgetsAreBuiltOnce)
{
    Run("AddText", "NAME=common");
    Run("AddPage");
    Run("AddText", "NAME=one");
    Run("AddPage");
    Run("AddText", "NAME=two");
    // With two pages 0, 3 and -1 all lie outside 1 to 2. Such a request neither shows a page nor
    // tells the script.
    for (const char* number : {"0", "3", "-1"})
        Run("DisplayPage", number);
    EXPECT_EQ(m_page->GetCurrentPage(), 0u);
    EXPECT_EQ(Global("CHANGES"), "");
    EXPECT_EQ(DefaultElement(0).widget, nullptr) << "nothing is built before a page shows";

    Run("DisplayPage", "1");
    // Kept to compare addresses after the page turn: the same pointer shows that the default
    // widget was carried over and not built again.
    const CWidget* common = DefaultElement(0).widget;
    EXPECT_TRUE(Shown(PageElement(1, 0)));
    Run("DisplayNextPage");
    EXPECT_EQ(m_page->GetCurrentPage(), 2u);
    EXPECT_EQ(DefaultElement(0).widget, common);
    EXPECT_TRUE(Shown(DefaultElement(0)));
    EXPECT_FALSE(Shown(PageElement(1, 0)));
    EXPECT_NE(PageElement(1, 0).widget, nullptr) << "a page's widgets stay with its elements";
    EXPECT_TRUE(Shown(PageElement(2, 0)));
    Run("DisplayPage", "9");
    EXPECT_EQ(m_page->GetCurrentPage(), 2u);
    EXPECT_EQ(Global("CHANGES"), "Page1;Page2;");
    // The two children are the default page's "common" and page 2's "two"; the widget of page 1
    // has left the root.
    EXPECT_EQ(m_page->GetRoot()->GetChildren().size(), 2u);
}

TEST_F(MediaViewer2Test, PageButtonsAreEnabledWhereTheyLeadToAPage)
{
    // A null entry adds no page, while an empty text adds one with the defaults.
    struct Case {
        const char* pages[3];
        uint32_t shown;
        const char* enabled;  // first, previous, next, last
    };
    // A link of -1 falls back on the neighbouring page. PREV=3 on page 1 therefore enables the
    // previous button although no page lies before it, and NEXT=1 on page 3 enables the next one.
    // First and last go by the page's position alone, which gives 0111 and 1110.
    const Case cases[] = {
        {{"", "", ""}, 1, "0011"},
        {{"", "", ""}, 2, "1111"},
        {{"", "", ""}, 3, "1100"},
        {{"PREV=-1", "", ""}, 1, "0011"},
        {{"BACK=- PREV=3", "", ""}, 1, "0111"},
        {{"", "", "BACK=- PREV=-1 NEXT=1"}, 3, "1110"},
        {{"", nullptr, nullptr}, 1, "0000"},
    };
    for (const Case& c : cases) {
        // A new viewer for each case, since pages and buttons would otherwise add up from one case
        // to the next.
        m_page = std::make_unique<CMediaViewer2Interface>();
        ASSERT_TRUE(m_page->Create("Scp\\Viewer.scp"));
        // Added before the first page, so the four buttons belong to the default page and show
        // with whichever page is displayed.
        for (const char* button : {"AddButtonFirstPage", "AddButtonPreviousPage", "AddButtonNextPage",
                                   "AddButtonLastPage"})
            Run(button, "X=10 Y=10 T=-1 FILE=Spr\\Button.spr");
        for (const char* page : c.pages)
            if (page)
                Run("AddPage", page);
        Run("DisplayPage", std::to_string(c.shown).c_str());
        std::string enabled;
        for (const char* name : {"MV_FirstPage", "MV_PreviousPage", "MV_NextPage", "MV_LastPage"})
            enabled += Widget(name)->IsEnabled() ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << c.pages[0] << " / page " << c.shown;
    }
}

TEST_F(MediaViewer2Test, PageButtonsTurnThePagesAndPreviousOnTheFirstPageAsksForNothing)
{
    Run("AddButtonNextPage", "X=10 Y=10 T=-1 FILE=Spr\\Button.spr");
    Run("AddButtonPreviousPage", "X=60 Y=10 T=-1 FILE=Spr\\Button.spr");
    // NEXT=3 passes over page 2, and PREV=1 on page 3 leads back the same way, so the order of the
    // pages alone would give other results.
    Run("AddPage", "BACK=- PREV=-1 NEXT=3");
    Run("AddPage");
    Run("AddPage", "BACK=- PREV=1");
    Run("DisplayFirstPage");
    // Page 1 has nothing before it, so this click must not show page 1 again; a second "Page1;" in
    // CHANGES would give that away.
    m_page->SetItemState(Widget("MV_PreviousPage"), CInterface::kClic, 1);
    EXPECT_EQ(m_page->GetCurrentPage(), 1u);
    m_page->SetItemState(Widget("MV_NextPage"), CInterface::kClic, 2);
    m_page->SetItemState(Widget("MV_NextPage"), CInterface::kRelease, 1);
    EXPECT_EQ(m_page->GetCurrentPage(), 1u) << "only a left click counts";
    m_page->SetItemState(Widget("MV_NextPage"), CInterface::kClic, 1);
    EXPECT_EQ(m_page->GetCurrentPage(), 3u);
    m_page->SetItemState(Widget("MV_PreviousPage"), CInterface::kClic, 1);
    EXPECT_EQ(m_page->GetCurrentPage(), 1u);
    Run("DisplayLastPage");
    EXPECT_EQ(m_page->GetCurrentPage(), 3u);
    EXPECT_EQ(Global("CHANGES"), "Page1;Page3;Page1;Page3;");
}

// A page that leads to itself is built anew by the click on its own button:
// the button pressed, and the one under the pointer, are replaced while the
// click is still being handled, and the next frame hovers the new button.
TEST_F(MediaViewer2Test, APageShownAgainByItsOwnButtonsClickRebuildsItSafely)
{
    Run("AddPage", "BACK=- PREV=-1 NEXT=1");
    Run("AddButtonNextPage", "X=10 Y=10 T=-1 FILE=Spr\\Button.spr");
    Run("DisplayFirstPage");
    // Compared only until the click. After that the widget it points to has been replaced, so the
    // pointer must not be followed.
    const CWidget* before = Widget("MV_NextPage");
    ASSERT_NE(before, nullptr);
    // The button's sprite is 40 by 20 and placed at 10, 10, so this point is over it. The frame
    // that follows must make it the hovered widget before the press can reach it.
    GetMouse().SetPosition(30, 20);
    SetLeftButton(false, false);
    Frame();
    ASSERT_EQ(m_page->GetHoveredWidget(), before);
    // The first value is the button's state now, the second its state a frame before: true, false
    // is a fresh press, true, true a held button and false, true a release.
    SetLeftButton(true, false);
    Frame();
    const CWidget* after = Widget("MV_NextPage");
    ASSERT_NE(after, nullptr);
    // The second "Page1;" is the proof that the click showed the page again, since the page number
    // alone does not change.
    EXPECT_EQ(Global("CHANGES"), "Page1;Page1;");
    SetLeftButton(false, true);
    Frame();
    SetLeftButton(false, false);
    // One more frame with the button up, after which the hovered widget must be the new one and
    // not the one that was replaced.
    Frame();
    EXPECT_EQ(m_page->GetHoveredWidget(), after);
    EXPECT_EQ(m_page->GetCurrentPage(), 1u);
}

TEST_F(MediaViewer2Test, ANamedElementChangesOnEveryPageThatHasIt)
{
    Run("AddText", "NAME=t ID=1");
    Run("AddPage");
    Run("AddText", "NAME=t ID=1");
    Run("AddText", "NAME=t ID=1");
    Run("AddPage");
    Run("AddText", "NAME=t ID=1");
    // Page 1 has not been shown, so its elements have no widgets. The commands below must still
    // change them, and also the widgets of the default page and of page 2.
    Run("DisplayPage", "2");
    Run("SetNotify", "NAME=t NOTIFY=0");
    Run("SetVisible", "NAME=t VISIBLE=0");
    Run("SetText", "NAME=t ID=7");
    for (const Element* element : {&DefaultElement(0), &PageElement(1, 0), &PageElement(2, 0)}) {
        EXPECT_FALSE(element->enabled);
        EXPECT_FALSE(element->visible);
        // SetText puts 7 in the first place and leaves the other two unused at -1.
        EXPECT_EQ(element->textIds, (std::array<int32_t, 3>{7, -1, -1}));
    }
    EXPECT_TRUE(PageElement(1, 1).enabled) << "only the first of the name on a page";
    EXPECT_FALSE(DefaultElement(0).widget->IsVisible());
    EXPECT_FALSE(PageElement(2, 0).widget->IsEnabled());
    // A name that no element has must simply pass without effect.
    Run("SetNotify", "NAME=nobody NOTIFY=1");
}

TEST_F(MediaViewer2Test, DirectTextKeepsItsBlanksAndATextWithAHeightIsCentredBothWays)
{
    Run("AddText", "NAME=free X=10 Y=10 T=-1 ID=-1 W=300");
    Run("AddText", "NAME=boxed X=10 Y=100 T=-1 ID=-1 W=300 H=50 F=0 A=LEFT");
    Run("AddText", "NAME=left X=10 Y=200 T=-1 ID=-1 W=300 H=-1 F=0 A=LEFT");
    Run("AddPage");
    // The widgets and items looked at below exist only once a page has been shown.
    Run("DisplayPage", "1");
    Run("SetTextDirect", "NAME=free TEXT=two words");
    auto* free = dynamic_cast<CTxtItem*>(DefaultElement(0).widget->GetItem());
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->GetText(), "two words");
    // The height of 50 outweighs A=LEFT, so both alignments are 2. With H=-1 in the next element
    // A=LEFT counts, and both are 0.
    auto* boxed = dynamic_cast<CTxtItem*>(DefaultElement(1).widget->GetItem());
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->GetHorizontalAlign(), 2);
    EXPECT_EQ(boxed->GetVerticalAlign(), 2);
    auto* left = dynamic_cast<CTxtItem*>(DefaultElement(2).widget->GetItem());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetHorizontalAlign(), 0);
    EXPECT_EQ(left->GetVerticalAlign(), 0);
}

TEST_F(MediaViewer2Test, AComposedTextIsCutAt1023Characters)
{
    Element text(Element::kText, 0, 0, -1, "t", 1);
    // An id other than -1 adds its string and a line break: "first" with its break, then nothing
    // with a break for 404. The closing -1 adds neither.
    text.textIds = {Element::kDirectText, 404, -1};
    text.directText = "first";
    EXPECT_EQ(text.ComposeText(), "first\r\n\r\n") << "an absent id adds an empty string";
    text.directText = std::string(2000, 'x');
    // The cut falls inside the 2000 characters of the first text, so the line breaks are lost with
    // the rest.
    EXPECT_EQ(text.ComposeText(), std::string(1023, 'x'));
}

TEST_F(MediaViewer2Test, ListLinesGoToTheFirstShownListOfTheName)
{
    Run("AddPage");
    Run("AddList", "NAME=L W=200 H=90");
    Run("AddPage");
    Run("AddList", "NAME=L W=200 H=90");
    // No page has been shown yet, so no list exists to take the line; it is dropped and not kept
    // for later, as the count of 2 below confirms.
    Run("AddListText", "NAME=L TEXT=never shown");
    Run("ClearList", "NAME=L");
    EXPECT_EQ(PageElement(1, 0).widget, nullptr);
    Run("DisplayPage", "2");
    Run("AddListText", "NAME=L TEXT=first line");
    // No string has the id 404, but the command still adds a line, which makes two.
    Run("AddListTextID", "NAME=L ID=404");
    auto* list = dynamic_cast<CLstBoxItem*>(PageElement(2, 0).widget->GetItem());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLineCount(), 2);
    EXPECT_EQ(list->GetLine(0), "first line");
    // Positions count from 0, so POS=1 is the second line.
    Run("SetListSelection", "NAME=L POS=1");
    EXPECT_EQ(list->GetSelection(), 1);
    Run("ClearList", "NAME=L");
    EXPECT_EQ(list->GetLineCount(), 0);
}

struct TimingCase {
    const char* page;
    bool transition;
    // The clock's value at the first frame, set after the page has been shown.
    uint64_t start;
    std::vector<uint64_t> steps;  // clock steps before each frame
    uint32_t pageAfter;
};

TEST_F(MediaViewer2Test, ATimedPageTurnsOnceItsTimeIsExceeded)
{
    // Time runs from the first frame, not from the command that showed the page, and must be
    // exceeded: with TIME=100 a wait of 100 stays and 101 turns. The last two rows start 64 below
    // 2 to the power of 32. Steps of 0x20 and 0x20 make 64, which is too few, while 0x40 and 0x30
    // make 112 across the wrap, which is enough.
    const TimingCase cases[] = {
        {"BACK=- PREV=-1 NEXT=-1 TIME=0", false, 5000, {0, 0}, 1},
        {"BACK=- PREV=-1 NEXT=-1 TIME=0", false, 5000, {0, 1}, 2},
        {"BACK=- PREV=-1 NEXT=-1 TIME=0", true, 5000, {0, 1}, 2},
        {"BACK=- PREV=-1 NEXT=-1 TIME=-1", false, 5000, {0, 100000, 4000000000}, 1},
        {"BACK=- PREV=-1 NEXT=-1 TIME=100", false, 5000, {0, 100}, 1},
        {"BACK=- PREV=-1 NEXT=-1 TIME=100", false, 5000, {0, 101}, 2},
        {"BACK=- PREV=-1 NEXT=-1 TIME=100", false, 0xFFFFFFC0u, {0, 0x20, 0x20}, 1},
        {"BACK=- PREV=-1 NEXT=-1 TIME=100", false, 0xFFFFFFC0u, {0, 0x40, 0x30}, 2},
    };
    for (const TimingCase& c : cases) {
        m_page = std::make_unique<CMediaViewer2Interface>();
        ASSERT_TRUE(m_page->Create("Scp\\Viewer.scp"));
        m_core->transitions.clear();
        Run("AddPage", c.page);
        Run("AddPage");
        if (c.transition)
            Run("SetPageTransition", "1");
        Run("DisplayFirstPage");
        // Set only after the page is shown, so a timer begun at the display would count from 5000
        // and fail the rows with the high start.
        g_clock = c.start;
        for (uint64_t step : c.steps) {
            g_clock += step;
            Frame();
        }
        EXPECT_EQ(m_page->GetCurrentPage(), c.pageAfter) << c.page << " from " << c.start;
        const bool turned = c.pageAfter == 2;
        // One transition, with the value 25, is expected when the page turned and transitions were
        // on; otherwise none is.
        EXPECT_EQ(m_core->transitions, turned && c.transition ? std::vector<int32_t>{25} : std::vector<int32_t>{})
            << c.page;
    }
}

TEST_F(MediaViewer2Test, AClockSteppingBackDoesNotTurnThePage)
{
    Run("AddPage", "BACK=- PREV=-1 NEXT=-1 TIME=100");
    Run("AddPage");
    Run("DisplayFirstPage");
    Frame();
    // The first frame began the count at 5000, and the clock now says 4950. Taken as an unsigned
    // number the difference would be huge and far above the limit of 100.
    g_clock -= 50;
    Frame();
    EXPECT_EQ(m_page->GetCurrentPage(), 1u);
}

TEST_F(MediaViewer2Test, QuitOnClickArmsOnAPressThenTellsEveryReleasedFrame)
{
    Run("AddPage");
    Run("DisplayFirstPage");
    // Drops the action left by showing the page, so that the lists compared below hold quits
    // alone.
    FlushActions();
    Run("QuitIfClick", "1");
    SetLeftButton(false, false);
    Frame();
    EXPECT_FALSE(m_page->IsQuitArmed()) << "nothing pressed yet";
    SetLeftButton(true, false);
    Frame();
    EXPECT_TRUE(m_page->IsQuitArmed());
    SetLeftButton(true, true);
    Frame();
    // The fields are the script's id, the name, the action and two values, the same order as in
    // the slider test.
    const std::string quit = std::to_string(m_page->GetScriptId()) + "|Click|Quit|0|0";
    EXPECT_EQ(FlushActions(), std::vector<std::string>{}) << "not while the button is held";
    SetLeftButton(false, true);
    Frame();
    SetLeftButton(false, false);
    Frame();
    // Two frames passed with the button up, and each gave its own quit: once armed, the viewer
    // goes on telling until it is turned off.
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{quit, quit}));
    // Turning it off also takes back the arming, so a later frame with the button up tells
    // nothing.
    Run("QuitIfClick", "0");
    Frame();
    EXPECT_EQ(FlushActions(), std::vector<std::string>{});
    EXPECT_FALSE(m_page->IsQuitArmed());
    m_page->ExecuteCommand("QuitIfClick", nullptr);
    EXPECT_TRUE(m_page->IsQuitOnClick()) << "no argument text at all turns it on";
    Run("QuitIfClick", "");
    EXPECT_FALSE(m_page->IsQuitOnClick());
}

TEST_F(MediaViewer2Test, EscapeArmsQuitOnClickOnlyWhenItIsNotTheLatestKey)
{
    CKeyboard& keys = GetKeyboard();
    // The table has to be installed before ToPlatformCode is used, as the conversion depends on
    // it.
    keys.InstallKeyTable(DirectInputKeyTable(), nullptr);
    const int32_t escape = keys.ToPlatformCode(CMediaViewer2Interface::kKeyEscape);
    Run("QuitIfClick", "1");
    keys.SetKeyDown(escape, true);
    keys.SetLastKey(escape);
    Frame();
    EXPECT_FALSE(m_page->IsQuitArmed());
    // Escape is still held, but another key is now the latest, and that is what lets it arm.
    keys.SetLastKey(keys.ToPlatformCode(30));
    Frame();
    EXPECT_TRUE(m_page->IsQuitArmed());
    // Leaves neither a held key nor a latest key behind in the keyboard.
    keys.SetKeyDown(escape, false);
    keys.SetLastKey(0);
}

TEST_F(MediaViewer2Test, ASliderRunsFrom0AtItsXTo100AtXPlusItsWidth)
{
    Run("AddSlider", "NAME=s X=100 Y=300 W=200 V=50 T=-1 FILE=Spr\\Thumb.spr");
    // W= is missing, so the track has no length and a share of it could not be worked out.
    Run("AddSlider", "NAME=flat X=100 Y=400 T=-1 FILE=Spr\\Thumb.spr");
    Run("AddPage");
    Run("DisplayFirstPage");
    const Element& slider = DefaultElement(0);
    // The middle of the track is 100 + 200 * 50 / 100 = 200. The thumb is 20 wide, so its left
    // edge is at 190, given as a share of the 800 pixels.
    EXPECT_FLOAT_EQ(slider.widget->GetX(), (200.0f - 10.0f) / 800.0f) << "the thumb's centre at 50 %";
    FlushActions();
    // The row of the grab, 310, is the one the pointer is held on for the whole drag.
    GetMouse().SetPosition(210, 310);
    m_page->SetItemState(Widget("flat"), CInterface::kClic, 1);
    EXPECT_EQ(m_page->GetDraggedSlider(), nullptr) << "a track of no length is not dragged";
    m_page->SetItemState(Widget("s"), CInterface::kClic, 1);
    ASSERT_EQ(m_page->GetDraggedSlider(), &slider);

    struct Step {
        int32_t pointerX, pointerY;
        int32_t value, heldX;
    };
    // Pointer 50 lies before the track and is held at 100, which is 0. Pointer 400 is held at 300,
    // which is 100. Pointer 150 is free to stay and gives (150 - 100) / 200, or 25.
    const Step steps[] = {{50, 350, 0, 100}, {400, 200, 100, 300}, {150, 310, 25, 150}};
    SetLeftButton(true, true);
    for (const Step& step : steps) {
        GetMouse().SetPosition(step.pointerX, step.pointerY);
        Frame();
        EXPECT_EQ(slider.sliderValue, step.value) << step.pointerX;
        EXPECT_EQ(GetMouse().GetX(), step.heldX);
        EXPECT_EQ(GetMouse().GetY(), 310) << "held on the grab row";
        EXPECT_FLOAT_EQ(slider.widget->GetX(), (float(step.heldX) - 10.0f) / 800.0f);
    }
    const std::string id = std::to_string(m_page->GetScriptId());
    // The three frames changed the value three times, and each change is told with the new value
    // in the last field.
    EXPECT_EQ(FlushActions(), (std::vector<std::string>{id + "|s|Slider|0|0", id + "|s|Slider|0|100",
                                                        id + "|s|Slider|0|25"}));
    SetLeftButton(false, true);
    Frame();
    EXPECT_EQ(m_page->GetDraggedSlider(), nullptr);
}

TEST_F(MediaViewer2Test, ReleaseRunsUnInitializeShowsTheCursorAndCentresTheMouse)
{
    Run("AddText", "NAME=common");
    Run("AddPage");
    Run("AddText", "NAME=one");
    Run("DisplayFirstPage");
    // Turns the input switch off, so that finding it on after the release shows that Release did
    // it.
    Run("ShowCursor", "0");
    EXPECT_FALSE(m_core->GetInputSwitch().IsOn());
    GetMouse().SetPosition(5, 7);
    m_page->Release();
    EXPECT_EQ(Global("GONE"), "1");
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn());
    // The middle of the 800 by 600 screen, far from the 5, 7 set before.
    EXPECT_EQ(GetMouse().GetX(), 400);
    EXPECT_EQ(GetMouse().GetY(), 300);
    EXPECT_TRUE(m_page->GetDefaultPage().elements.empty());
    // The page itself is still in the list, or at() would throw; its elements are what has gone.
    EXPECT_TRUE(Page(1).elements.empty());
}

TEST_F(MediaViewer2Test, TheOwnerPutsItsPageInPlaceAndGivesThePreviousInterfaceBack)
{
    AddScript("Scp\\Owner.scp", "OWNER = {}\nfunction OWNER.Initialize() OWNED = 1 return 1 end\n");
    // Main is made the current interface too, so there is a known one for the viewer to give back.
    m_core->SetPages(&m_main, &m_main);
    {
        CMediaViewer2 viewer("Scp\\Owner.scp", "Scp\\Viewer.scp");
        ASSERT_TRUE(viewer.Create());
        EXPECT_EQ(Global("OWNED"), "1");
        ASSERT_NE(viewer.GetPage(), nullptr);
        EXPECT_EQ(m_core->GetInterface(), viewer.GetPage());
        EXPECT_EQ(viewer.GetName(), "MediaViewer2");
        // Gives back the earlier interface and drops the page at once, before the viewer itself is
        // destroyed at the end of the block.
        viewer.ReleaseScript();
        EXPECT_EQ(m_core->GetInterface(), &m_main);
        EXPECT_EQ(viewer.GetPage(), nullptr);
    }
    // The owner's script does not exist, so Create fails, and it must do so without having
    // replaced the current interface.
    CMediaViewer2 missing("Scp\\Missing.scp", "Scp\\Viewer.scp");
    EXPECT_FALSE(missing.Create());
    EXPECT_EQ(m_core->GetInterface(), &m_main);
    EXPECT_EQ(missing.GetPage(), nullptr);
}

}  // namespace
