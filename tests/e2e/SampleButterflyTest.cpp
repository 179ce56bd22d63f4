// The garden's butterfly as its scene script makes it: examinable, described
// by two strings of the table, and sent away by a click on it.
#include "items/SpwItem.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

using SampleButterflyTest = SampleGameAtTheGate;

TEST_F(SampleButterflyTest, AClickOnTheButterflySendsItAway)
{
    auto* butterfly = dynamic_cast<CSpwItem*>(m_core->FindItem("Butterfly"));
    ASSERT_NE(butterfly, nullptr);
    EXPECT_EQ(butterfly->GetBehaviour(), 2) << "examinable";
    EXPECT_EQ(butterfly->GetShortDescriptionId(), 2001);
    EXPECT_EQ(butterfly->GetLongDescriptionId(), 2002);
    EXPECT_EQ(m_core->GetStringManager().GetString(2001), "A butterfly");

    // Held on one frame, the butterfly is looked for on the screen. It flies
    // near the top edge, where the pointer would turn the view: the view is
    // held still.
    ASSERT_TRUE(m_game.RunUntil([&] { return butterfly->GetCurrentAnimation() != nullptr; }));
    butterfly->SetAnimPaused(true);
    m_core->GetScriptManager().ExecuteString("LockCamera(1)");
    m_game.RunPasses(3);
    int32_t hitX = -1, hitY = -1;
    for (int32_t y = 0; y < m_core->GetScreenHeight() && hitX < 0; y += 2)
        for (int32_t x = 0; x < m_core->GetScreenWidth() && hitX < 0; x += 2)
            if (butterfly->HitTestFrame(x, y) && butterfly->HitTestFrame(x + 1, y) && butterfly->HitTestFrame(x, y + 1))
                hitX = x, hitY = y;
    ASSERT_GE(hitX, 0) << "the butterfly is not on the screen";
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> before = m_game.ReadPresentedPicture(width, height);
    ASSERT_FALSE(before.empty());
    const uint32_t shown = before[size_t(hitY) * width + hitX];
    EXPECT_TRUE(NearColour(shown, 0xFFD000, 40)) << std::hex << shown;

    GetMouse().SetPosition(hitX, hitY);
    m_game.RunPasses(2);
    m_core->SendLeftClick();
    ASSERT_TRUE(m_game.RunUntil([&] { return !butterfly->IsVisible(); }))
        << hitX << "," << hitY << m_game.Log();
    m_game.RunPasses(3);
    const std::vector<uint32_t> after = m_game.ReadPresentedPicture(width, height);
    ASSERT_FALSE(after.empty());
    const uint32_t gone = after[size_t(hitY) * width + hitX];
    EXPECT_FALSE(NearColour(gone, 0xFFD000, 40)) << std::hex << gone;
    EXPECT_TRUE(IsCurrent(*m_core, 0)) << "the click went to the butterfly, not to a zone";
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
