#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AdventureCoreTest : public ::testing::Test {
protected:
    AdventureCoreTest() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    ~AdventureCoreTest() override
    {
        CCore::SetInstance(nullptr);
        ForgetWindowLeftovers();
        SetLoggingEnabled(false);
        GetMouse().SetButtons(0);
    }

    CCoreInstall m_install;
};

TEST_F(AdventureCoreTest, StartupInstallsTheGameCoreAndStartsTheEngine)
{
    ASSERT_TRUE(CAdventureCore::Startup(m_install.ExecutablePath()));
    auto* core = dynamic_cast<CAdventureCore*>(CCore::GetInstance());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetFontManager().GetFontCount(), 13u);
    EXPECT_EQ(core->GetFontManager().GetFont(6).height, 37);
    EXPECT_NE(core->GetInterface(), nullptr);
    EXPECT_EQ(m_install.Folder().Read("bin/report.log").find("rror"), std::string::npos);
}

TEST_F(AdventureCoreTest, StartupFailsWithoutItsData)
{
    m_install.WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + m_install.DataRoot() + "/missing\n");
    EXPECT_FALSE(CAdventureCore::Startup(m_install.ExecutablePath()));
    EXPECT_NE(CCore::GetInstance(), nullptr);
}

// Each row: framework buttons this frame, synthetic click; then the core's
// bytes (left, right, middle) and the previous frame's left byte.
TEST_F(AdventureCoreTest, SampleMouseButtonsKeepsThisAndThePreviousFrame)
{
    CAdventureCore core(m_install.ExecutablePath());
    struct Row {
        uint8_t buttons;
        bool click;
        uint8_t left, right, middle, lastLeft;
    };
    const Row rows[] = {
        {CMouse::kLeft, false, 1, 0, 0, 0},
        {CMouse::kLeft | CMouse::kRight, false, 1, 1, 0, 1},
        {CMouse::kMiddle, false, 0, 0, 1, 1},
        {0, true, 1, 0, 0, 0},
        {0, false, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        GetMouse().SetButtons(row.buttons);
        if (row.click)
            core.SendLeftClick();
        core.SampleMouseButtons();
        EXPECT_EQ(core.GetMouseButtons()[0], row.left);
        EXPECT_EQ(core.GetMouseButtons()[1], row.right);
        EXPECT_EQ(core.GetMouseButtons()[2], row.middle);
        EXPECT_EQ(core.GetLastMouseButtons()[0], row.lastLeft);
    }
}

}  // namespace
