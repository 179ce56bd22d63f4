// The subtitles button of the game's menu shows the setting it gives: off
// once the player switches the subtitles off, on again at the next click,
// and off in a game started again on the same profile.
#include "tests/e2e/SampleMenusScreen.h"
#include "ui/ButtonItem2.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

class SampleSubtitlesButtonTest : public SampleMenusScreen {
protected:
    bool OpenTheOptions()
    {
        return OpenTheWorkshop() && OpenMenusFromTheWorkshop() && ShowMenusPage("Options", kOptionsPage);
    }
    const CButtonItem2* Button() const
    {
        const CWidget* widget = Named("Subtitles");
        return widget ? dynamic_cast<const CButtonItem2*>(widget->GetItem()) : nullptr;
    }
    // The button as the player sees it once the pointer has left it: its
    // sprite's frame colour at its left edge, off its label.
    uint32_t ShownColour()
    {
        GetMouse().SetPosition(600, 700);
        RunPasses(3);
        const ScreenRect rect = RectOf(*Named("Subtitles"));
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        return picture[size_t((rect.top + rect.bottom) / 2) * size_t(width) + size_t(rect.left + 6)];
    }
    // A click, the pointer kept on the button until the release is seen.
    bool ClickTheButtonUntil(const char* setting)
    {
        if (!ClickOn("Subtitles") || !RunUntil([&] { return Profile("bSubtitle") == setting; }) || !Settle())
            return false;
        RunPasses(3);
        return true;
    }

    static constexpr uint32_t kOn = kSampleButtonSprite.colours[3];
    static constexpr uint32_t kOff = kSampleButtonSprite.colours[0];
};

TEST_F(SampleSubtitlesButtonTest, TheButtonShowsTheSettingItGives)
{
    ASSERT_TRUE(OpenTheOptions()) << m_game.Log();
    ASSERT_NE(Button(), nullptr);
    EXPECT_TRUE(Button()->IsChecked());
    EXPECT_TRUE(NearColour(ShownColour(), kOn, 8)) << std::hex << ShownColour();

    ASSERT_TRUE(ClickTheButtonUntil("0")) << m_game.Log();
    EXPECT_FALSE(Button()->IsChecked());
    EXPECT_TRUE(NearColour(ShownColour(), kOff, 8)) << std::hex << ShownColour();
    EXPECT_FALSE(m_core->GetMainInterface()->HasSubtitles());

    ASSERT_TRUE(ClickTheButtonUntil("1")) << m_game.Log();
    EXPECT_TRUE(Button()->IsChecked());
    EXPECT_TRUE(NearColour(ShownColour(), kOn, 8)) << std::hex << ShownColour();

    // Off again, then a new start of the game on the same profile.
    ASSERT_TRUE(ClickTheButtonUntil("0")) << m_game.Log();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
    ASSERT_TRUE(m_game.Restart()) << m_game.Log();
    m_core = m_game.Core();
    ASSERT_TRUE(RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); })) << m_game.Log();
    ASSERT_TRUE(OpenTheOptions()) << m_game.Log();
    EXPECT_EQ(Profile("bSubtitle"), "0");
    ASSERT_NE(Button(), nullptr);
    EXPECT_FALSE(Button()->IsChecked());
    EXPECT_TRUE(NearColour(ShownColour(), kOff, 8)) << std::hex << ShownColour();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
