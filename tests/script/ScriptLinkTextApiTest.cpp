// The script functions of link text items over a stand-in core: colours,
// remembered choices and the answers for missing items and menus.
#include "script/ScriptManager.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"
#include "ui/LinkTextItem.h"

#include <gtest/gtest.h>

namespace {

class ScriptLinkTextApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        m_core.items["Links"] = &m_links;
        m_core.items["Plain"] = &m_plain;
    }

    // Takes a whole statement, unlike a bare expression, so each text must assign r itself.
    // Clearing r first keeps an old answer from passing for a new one.
    std::string Run(const std::string& text)
    {
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }

    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
    CLinkTextItem m_links;
    // An item that exists but is no link text item, for the wrong-kind case.
    CItem m_plain{"Plain"};
};

}  // namespace

TEST_F(ScriptLinkTextApiTest, ColoursAreOpaqueWithComponentsAbove255CountedAs255)
{
    // The nine numbers are three red, green and blue triples: plain, link and over. 300, 255 and
    // 256 all end as FF. In the last triple 0, -1, 128 becomes 00, FF, 80, so a negative component
    // also counts as 255.
    EXPECT_EQ(Run("r = SetColorLinkTextItem('Links', 1, 2, 3, 300, 255, 256, 0, -1, 128)"), "0");
    EXPECT_EQ(m_links.GetPlainColour(), 0xFF010203u);
    EXPECT_EQ(m_links.GetLinkColour(), 0xFFFFFFFFu);
    EXPECT_EQ(m_links.GetOverColour(), 0xFF00FF80u);
    EXPECT_EQ(m_links.GetSecondKindColour(), 0x00000000u) << "links of the second kind become invisible";
}

TEST_F(ScriptLinkTextApiTest, MissingItemsAndItemsOfAnotherKind)
{
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case kCases[] = {
        {"r = SetColorLinkTextItem('Ghost', 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
        {"r = SetColorLinkTextItem('Plain', 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
        {"r = SetColorLinkTextItem(nil, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
        {"r = SetMemoSelectionLinkTextItem('Ghost', 1)", "-1"},
        {"r = SetMemoSelectionLinkTextItem('Links', 1)", "0"},
        {"r = SetLinkTxtItem('Menu', 'Page', 'Links', '@1[x]')", "-1"},  // no menu open
        {"r = CreateLinkTextItem('New', nil, 0, 0, 0, 1, 1)", "nil"},
        {"r = CreateLinkTextItem('New', 'x', 256, 0, 0, 1, 1)", "nil"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    // The two refused creations above must not leave a half-made item in the core.
    EXPECT_TRUE(m_core.globalItems.empty());
}
