// The link text item on the 800 x 600 recording device with the game's
// fonts: its links laid out from the markup, the pointer lighting them, a
// click sending "Goto" with the card, and the picture the text is drawn in.
#include "tests/ui/UiFixture.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "script/ScriptManager.h"
#include "core/CoreScriptLink.h"
#include "script/ScriptFunction.h"
#include "ui/LinkTextItem.h"
#include "ui/Page.h"

#include <memory>
#include <set>

namespace {

// The engine's menu screen, named as the core names it.
class CNamedMenu : public CMenu {
public:
    CNamedMenu() { m_name = "Menu"; }
};

class LinkTextItemTest : public UiTest {
protected:
    // With the switch off the item ignores the pointer, so it is on from the start; one test turns
    // it off itself.
    LinkTextItemTest() { m_core->GetInputSwitch().Set(true); }

    std::unique_ptr<CLinkTextItem> Make(const char* text, float width = 0.5f, float height = 0.1f)
    {
        // At 800 x 600 the item starts at pixel (100, 150) and is 400 x 60 unless a test gives
        // another size. Gotos looks for the name "Links".
        auto item = std::make_unique<CLinkTextItem>();
        EXPECT_TRUE(item->Create("Links", text, 0, 0.125f, 0.25f, width, height)) << text;
        item->SetScriptId(9);
        item->SetNotify(true, nullptr);
        return item;
    }

    // Puts the pointer in the middle of an entry; with press, the left
    // button goes down in this frame.
    void PointAt(const CLinkTextItem& item, size_t entry, bool press = false)
    {
        const CViewport& rect = item.GetEntries().at(entry).rect;
        // Entry rectangles are in pixels from the item's corner, so the corner is added: 0.125 *
        // 800 + 0.5 is cut to 100. A scroll offset is not taken into account.
        GetMouse().SetPosition(int32_t(item.GetX() * 800.0f + 0.5f) + (rect.left + rect.right) / 2,
                               int32_t(item.GetY() * 600.0f + 0.5f) + (rect.top + rect.bottom) / 2);
        // A click is a button that is down now and was up in the last frame, so the last state is
        // cleared even if an earlier call pressed it.
        m_core->GetMouseButtons()[0] = press ? 1 : 0;
        m_core->GetLastMouseButtons()[0] = 0;
    }

    static std::vector<int32_t> States(const CLinkTextItem& item)
    {
        std::vector<int32_t> states;
        for (const CLinkTextItem::Entry& entry : item.GetEntries())
            states.push_back(entry.state);
        return states;
    }

    // The cards of the "Goto" events queued since the last call.
    std::vector<int32_t> Gotos()
    {
        std::vector<int32_t> cards;
        // Queued actions stay in the list, so m_seen remembers how far the last call read. Actions
        // of other kinds or items are passed over for good.
        const auto& actions = m_core->GetScriptManager().GetPendingActions();
        for (; m_seen < actions.size(); ++m_seen)
            if (actions[m_seen].action == "Goto" && actions[m_seen].name == "Links")
                cards.push_back(actions[m_seen].value2);
        return cards;
    }

    size_t m_seen = 0;
};

}  // namespace

TEST_F(LinkTextItemTest, AClickOnALabelSendsItsCardAndTakesTheClick)
{
    auto item = Make("Go to the @12[Label] now");
    EXPECT_EQ(item->GetKind(), 5);
    EXPECT_EQ(item->GetStrippedText(), "Go to the Label now");
    ASSERT_EQ(item->GetEntries().size(), 1u);
    EXPECT_EQ(item->GetEntries()[0].label, "Label");
    EXPECT_EQ(item->GetEntries()[0].card, 12);

    PointAt(*item, 0);
    item->Update(10);
    EXPECT_EQ(States(*item), std::vector<int32_t>{CLinkTextItem::kOver});
    EXPECT_TRUE(Gotos().empty());

    PointAt(*item, 0, true);
    item->Update(20);
    EXPECT_EQ(States(*item), std::vector<int32_t>{CLinkTextItem::kChosen});
    EXPECT_EQ(Gotos(), std::vector<int32_t>{12});
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << "no other item sees the click";

    GetMouse().SetPosition(10, 10);
    item->Update(30);
    EXPECT_EQ(States(*item), std::vector<int32_t>{CLinkTextItem::kLink}) << "not remembered: back to a link";
}

TEST_F(LinkTextItemTest, SecondKindLinksKeepTheirStateAndStillSendTheirCard)
{
    auto item = Make("_7[Told] and @8[New]");
    ASSERT_EQ(item->GetEntries().size(), 2u);
    EXPECT_EQ(States(*item), (std::vector<int32_t>{CLinkTextItem::kSecondKind, CLinkTextItem::kLink}));
    PointAt(*item, 0, true);
    item->Update(10);
    EXPECT_EQ(Gotos(), std::vector<int32_t>{7});
    // Without a remembered selection, a clicked link of the first kind falls back to kLink; this
    // one has to come back as kSecondKind.
    GetMouse().SetPosition(10, 10);
    item->Update(20);
    EXPECT_EQ(States(*item), (std::vector<int32_t>{CLinkTextItem::kSecondKind, CLinkTextItem::kLink}));
}

// A label over several lines, and two links to one card side by side, light
// up as one.
TEST_F(LinkTextItemTest, EntriesOfOneCardLightTogether)
{
    // 0.12 of 800 is 96 pixels, too narrow for the six words, so card 5 gets several entries with
    // different tops and card 6 has the last one.
    auto wrapped = Make("@5[alpha beta gamma delta epsilon zeta] @6[x]", 0.12f, 0.1f);
    const auto& entries = wrapped->GetEntries();
    ASSERT_GE(entries.size(), 3u);
    std::set<int32_t> lines;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        EXPECT_EQ(entries[i].card, 5);
        lines.insert(entries[i].rect.top);
    }
    EXPECT_GE(lines.size(), 2u) << "the label wraps";
    // Points at the last piece of card 5. The earlier pieces must light because they share its
    // card, not because the pointer touches them.
    PointAt(*wrapped, entries.size() - 2);
    wrapped->Update(10);
    std::vector<int32_t> expected(entries.size(), CLinkTextItem::kOver);
    expected.back() = CLinkTextItem::kLink;
    EXPECT_EQ(States(*wrapped), expected);

    auto twins = Make("@4[one] @4[two] @3[three]");
    ASSERT_EQ(twins->GetEntries().size(), 3u);
    PointAt(*twins, 0);
    twins->Update(10);
    EXPECT_EQ(States(*twins), (std::vector<int32_t>{CLinkTextItem::kOver, CLinkTextItem::kOver, CLinkTextItem::kLink}));
}

TEST_F(LinkTextItemTest, ARememberedChoiceStaysChosenAcrossANewText)
{
    auto item = Make("@6[six] @7[seven]");
    item->SetMemoSelection(true);
    PointAt(*item, 1, true);
    item->Update(10);
    GetMouse().SetPosition(10, 10);
    item->Update(20);
    EXPECT_EQ(States(*item), (std::vector<int32_t>{CLinkTextItem::kLink, CLinkTextItem::kChosen}));

    // The new text replaces the entries, so the choice has to be carried over to the new "seven".
    // Clicking "six" then moves it: the old choice goes back to a plain link.
    ASSERT_TRUE(item->SetLinkText("@6[six] @7[seven] @8[eight]", 3, 0));
    EXPECT_EQ(States(*item),
              (std::vector<int32_t>{CLinkTextItem::kLink, CLinkTextItem::kChosen, CLinkTextItem::kLink}));
    PointAt(*item, 0, true);
    item->Update(30);
    EXPECT_EQ(States(*item),
              (std::vector<int32_t>{CLinkTextItem::kChosen, CLinkTextItem::kLink, CLinkTextItem::kLink}));
}

TEST_F(LinkTextItemTest, NothingHappensWithoutInputOrWhenDisabled)
{
    auto item = Make("@12[Label]");
    m_core->GetInputSwitch().Set(false);
    // The press is made while the switch is off and stays in the button state, so the second
    // Update meets it with input on and only the disabled state to stop it. The 1 at the end shows
    // that neither call took the click.
    PointAt(*item, 0, true);
    item->Update(10);
    m_core->GetInputSwitch().Set(true);
    item->Enable(false);
    item->Update(20);
    EXPECT_EQ(States(*item), std::vector<int32_t>{CLinkTextItem::kLink});
    EXPECT_TRUE(Gotos().empty());
    EXPECT_EQ(m_core->GetMouseButtons()[0], 1);
}

// The scroll offset moves the pointer test by its pixels.
TEST_F(LinkTextItemTest, TheScrollOffsetMovesThePointerTest)
{
    // The item is 80 x 30 pixels for thirteen words, so the text is taller than it and there is
    // something to scroll.
    auto item = Make("one two three four five six seven eight nine ten eleven twelve @3[down]", 0.1f, 0.05f);
    ASSERT_EQ(item->GetEntries().size(), 1u);
    ASSERT_GT(item->GetTextHeight(), 30);
    // The level is a percentage of the height that does not fit: a text 210 pixels tall in this 30
    // pixel item would give 180 at level 100.
    item->SetScrollLevel(100.0f);
    const int32_t offset = item->GetScrollOffset();
    EXPECT_EQ(offset, int32_t(100.0f * (float(item->GetTextHeight()) - 0.05f * 600.0f) * 0.01f));
    PointAt(*item, 0);
    // Scrolling moves the text up by the offset while the entry rectangles stay unscrolled, so the
    // pointer has to go up by the same amount to meet the label.
    GetMouse().SetPosition(GetMouse().GetX(), GetMouse().GetY() - offset);
    item->Update(10);
    EXPECT_EQ(States(*item), std::vector<int32_t>{CLinkTextItem::kOver});
}

TEST_F(LinkTextItemTest, AShortTextGetsAPictureAsTallAsTheItem)
{
    // One line of text in an item of 400 x 300 pixels: the picture takes the item's height, and
    // GetTextHeight reports that 300 rather than the line's own height.
    auto item = Make("@1[x]", 0.5f, 0.5f);
    ASSERT_NE(item->GetPicture(), nullptr);
    EXPECT_EQ(item->GetTextHeight(), 300);
    EXPECT_EQ(item->GetPicture()->height, 300);
    EXPECT_EQ(item->GetPicture()->width, 400);
    EXPECT_EQ(item->GetPicture()->format.BitsPerPixel(), 32);
}

// The labels are erased from the picture with its background (white behind
// dark text, black behind light) and drawn over it in their own colours.
TEST_F(LinkTextItemTest, LabelsAreClearedToThePicturesBackground)
{
    struct Case {
        uint32_t plain;
        uint32_t background;
    };
    // The middle cases mark where dark ends: 0x80 in all three channels still gets white, while
    // 0x81 in green alone gets black, so the other two channels need not be bright for a light
    // text.
    const Case kCases[] = {{0xFF202020u, 0xFFFFFFFFu}, {0xFF808080u, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFF000000u},
                           {0xFF108110u, 0xFF000000u}};
    for (const Case& c : kCases) {
        auto item = Make("Words before @12[LABEL] and words after");
        item->SetColors(c.plain, 0xFF00FF00u, 0xFF63CCDFu, 0xFF008000u);
        item->OnPaint();
        const CBufferSurface* picture = item->GetPicture();
        ASSERT_NE(picture, nullptr);
        const CViewport& rect = item->GetEntries().at(0).rect;
        // The right and bottom edges belong to the rectangle, hence the <= in both loops. Each
        // 32-bit pixel that differs from the background counts, and a cleared label leaves none.
        int32_t other = 0;
        for (int32_t y = rect.top; y <= rect.bottom; ++y)
            for (int32_t x = rect.left; x <= rect.right; ++x)
                other += reinterpret_cast<const uint32_t*>(picture->Row(y))[x] != c.background;
        EXPECT_EQ(other, 0) << std::hex << c.plain;
        // A picture that is blank altogether would pass the check above, so some text pixels must
        // remain to the left of the label.
        int32_t text = 0;
        for (int32_t y = 0; y < picture->height; ++y)
            for (int32_t x = 0; x < rect.left; ++x)
                text += reinterpret_cast<const uint32_t*>(picture->Row(y))[x] != c.background;
        EXPECT_GT(text, 0) << "the words before the label stay: " << std::hex << c.plain;
    }
}

TEST_F(LinkTextItemTest, ARefusedTextLogsAndFails)
{
    auto item = std::make_unique<CLinkTextItem>();
    EXPECT_FALSE(item->Create("Links", "@1234567890123456[x]", 0, 0.1f, 0.1f, 0.5f, 0.1f));
    EXPECT_TRUE(item->GetEntries().empty());
    EXPECT_TRUE(item->Create("Links", "@1[x]", 0, 0.1f, 0.1f, 0.5f, 0.1f));
    // The card is one above the largest int32_t. The failed call also drops the link of the
    // earlier text instead of keeping it.
    EXPECT_FALSE(item->SetLinkText("@2147483648[x]", 3, 0));
    EXPECT_TRUE(item->GetEntries().empty());
}

// A script makes a link text among the core's global items, and changes the
// text of one on a page of the menu, named without case.
TEST_F(LinkTextItemTest, ScriptsMakeLinkTextsAndReachThemOnTheMenusPages)
{
    // The script manager is given a pointer to this local object, so the test has to reset it
    // before returning.
    CCoreScriptLink link(*m_core);
    m_core->GetScriptManager().SetCore(&link);
    CScriptFunction::SetManager(&m_core->GetScriptManager());
    CItem* made = CScriptFunction::CreateLinkTextItem("Made", "@2[two]", 0, 0.1f, 0.1f, 0.5f, 0.1f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m_core->FindGlobalItem("Made"), made);
    EXPECT_EQ(CScriptFunction::CreateLinkTextItem("Bad", "@1234567890123456[x]", 0, 0.1f, 0.1f, 0.5f, 0.1f), nullptr);
    EXPECT_EQ(m_core->FindGlobalItem("Bad"), nullptr);

    auto menu = std::make_unique<CNamedMenu>();
    auto* page = new CPage;
    ASSERT_TRUE(page->AddItem("Made", made));
    ASSERT_TRUE(menu->AddPage("Cards", page));
    m_core->SetMenu(std::move(menu));
    struct Case {
        const char* menu;
        const char* page;
        const char* item;
        int32_t answer;
    };
    // 0 means the text was set and -1 that a name was not found; each failing case has one wrong
    // name. "MENU" reaches the menu called "Menu".
    const Case kCases[] = {
        {"MENU", "Cards", "Made", 0}, {"Other", "Cards", "Made", -1}, {"Menu", "None", "Made", -1},
        {"Menu", "Cards", "None", -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CScriptFunction::SetLinkTxtItem(c.menu, c.page, c.item, "@5[five] @6[six]"), c.answer) << c.menu;
    auto* links = dynamic_cast<CLinkTextItem*>(made);
    ASSERT_EQ(links->GetEntries().size(), 2u);
    EXPECT_EQ(links->GetEntries()[0].card, 5);
    m_core->SetMenu(nullptr);
    m_core->GetScriptManager().SetCore(nullptr);
    CScriptFunction::SetManager(nullptr);
}
