#include "items/WarpItem.h"
#include "ui/Widget.h"
#include "ui/WidgetContainer.h"
#include "tests/e2e/SampleGameChecks.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using e2e::Joined;

// The game's current screen by its owner script (the paged viewer screens
// share one name); "" when none is open.
std::string CurrentScreen(const CSampleGame& game)
{
    const CScriptOwner* screen = game.Core()->GetCurScreen();
    return screen ? screen->GetScriptFile() : std::string();
}

constexpr const char* kLogos = "SCP\\logos.scp";
constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";

// The first start: the player's profile is made, the logos show, then the
// game's menu, whose "New game" starts the game in the garden; an option
// changed in the menu is the player's at the next start.
TEST(SampleStartup, TheFirstStartShowsTheLogosThenTheMenuAndKeepsTheOptions)
{
    e2e::CIntactSampleGame game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kShown);
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start());
    const std::optional<std::string> settings = CAdventureCore::ProfileSettingsFile("Profile1");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(std::filesystem::exists(*settings));
    EXPECT_EQ(game.Core()->GetProfile(), "Profile1");

    std::vector<std::string> shown;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            const std::string screen = CurrentScreen(game);
            if (!screen.empty() && (shown.empty() || shown.back() != screen))
                shown.push_back(screen);
            return screen == kMenus;
        },
        2000));
    EXPECT_EQ(shown, (std::vector<std::string>{kLogos, kMenus}));
    game.RunPasses(5);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());

    game.Core()->GetScriptManager().ExecuteString("MENUSINTERFACE.SetOption(\"nWarpSpeed\", \"4\")");
    // The first start's menu has no game to go back to; "New game" starts
    // one in the garden.
    const CWidget* resume = e2e::NamedWidget(*game.Core(), "Continue");
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(resume->IsVisible());
    ASSERT_TRUE(game.RunUntil([&] { return !game.Core()->IsTransitionRunning(); }));
    const CWidget* newGame = e2e::NamedWidget(*game.Core(), "NewGame");
    ASSERT_NE(newGame, nullptr);
    GetMouse().SetPosition(int32_t((newGame->GetX() + newGame->GetWidth() / 2) * game.Core()->GetScreenWidth()),
                           int32_t((newGame->GetY() + newGame->GetHeight() / 2) * game.Core()->GetScreenHeight()));
    e2e::ReplayLeftClick(*game.Core());
    ASSERT_TRUE(game.RunUntil([&] { return CurrentScreen(game).empty(); }, 400)) << CurrentScreen(game);
    EXPECT_TRUE(game.RunUntil([&] { return e2e::IsCurrent(*game.Core(), 0); }, 400));

    ASSERT_TRUE(game.Restart());
    EXPECT_EQ(game.Core()->ExecuteCommand("GetProfileVar", "nWarpSpeed"), "4");
    EXPECT_FLOAT_EQ(CWarpItem::Look().GetSpeed(), 2.5f);
    EXPECT_TRUE(game.RunUntil([&] { return CurrentScreen(game) == kLogos; }, 400));
}

}  // namespace
