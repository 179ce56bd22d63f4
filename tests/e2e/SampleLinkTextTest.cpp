// A link text in the sample interface leads to the place of its card: the
// interface script answers "Goto" n by going to place n, and a replayed click
// on the label "hall" brings the hall.
#include "core/Interface.h"
#include "tests/e2e/SampleGardenTest.h"
#include "ui/LinkTextItem.h"
#include "ui/Widget.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

using SampleLinkTextTest = SampleGardenTest;

TEST_F(SampleLinkTextTest, AClickOnALinkGoesToThePlaceOfItsCard)
{
    CInterface* page = m_core->GetMainInterface();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetRoot(), nullptr);
    auto* links = new CLinkTextItem;
    ASSERT_TRUE(links->Create("Links", "To the @1[gate] or the @3[hall]", 0, 0.1f, 0.6f, 0.6f, 0.1f)) << m_game.Log();
    links->SetScriptId(page->GetScriptId());
    links->SetNotify(true, nullptr);
    auto* widget = new CWidget("Links", 0.1f, 0.6f, 0.6f, 0.1f, 0, -1, false, false);
    widget->SetItem(links, false);
    page->GetRoot()->AddChild(widget, false);
    EXPECT_EQ(links->GetStrippedText(), "To the gate or the hall");
    ASSERT_EQ(links->GetEntries().size(), 2u);
    const CLinkTextItem::Entry& hall = links->GetEntries()[1];
    EXPECT_EQ(hall.label, "hall");
    EXPECT_EQ(hall.card, 3);

    const int32_t x = int32_t(links->GetX() * float(m_core->GetScreenWidth())) + (hall.rect.left + hall.rect.right) / 2;
    const int32_t y = int32_t(links->GetY() * float(m_core->GetScreenHeight())) + (hall.rect.top + hall.rect.bottom) / 2;
    // Inside the 800 x 600 that replayed input is kept to.
    ASSERT_LT(x, 800);
    ASSERT_LT(y, 600);
    GetMouse().SetPosition(x, y);
    ASSERT_TRUE(m_game.RunUntil([&] { return links->GetEntries()[1].state == CLinkTextItem::kOver; }, 30))
        << "the label lights under the pointer";
    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 2) && CentreShowsPlace(m_game, 2); }))
        << m_game.Log();
    EXPECT_EQ(Global(*m_core, "LAST_GOTO"), "3");
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
