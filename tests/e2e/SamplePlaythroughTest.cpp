// One playthrough of the whole sample game from a first start, on the clock
// the test steps: the profile is made, the logos and the menus show, a new
// game opens in the garden under the in-game interface with its ambience, the
// keeper of the attic walks where the player clicks and talks, his answer's
// link opening a card, the hall's screen plays the movie with its subtitle,
// the workshop cuts the banana into the history, the menus save the game
// into slot 1 and the gate's card prints.
#include "core/InputRecorder.h"
#include "core/level/Scene.h"
#include "game/AdventureInterface.h"
#include "platform/DirectSoundDevice.h"
#include "sound/SoundManager.h"
#include "sound/StaticSoundManager.h"
#include "sound/VideoItem.h"
#include "tests/e2e/SampleAttic.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/e2e/SampleMenusScreen.h"
#include "tests/e2e/SampleMessageBox.h"
#include "tests/e2e/SamplePdf.h"
#include "tests/e2e/SampleWorkshop.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace e2e {
namespace {

constexpr const char* kLogos = "SCP\\logos.scp";
constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";
constexpr int kHall = 2;

class SamplePlaythroughTest : public ::testing::Test {
protected:
    std::string CurrentScreen() const
    {
        const CScriptOwner* screen = m_core ? m_core->GetCurScreen() : nullptr;
        return screen ? screen->GetScriptFile() : std::string();
    }

    // From the first start to the game's menus, through the logos.
    void StartAndReachTheMenus()
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        EXPECT_EQ(m_core->GetProfile(), "Profile1");
        const std::optional<std::string> settings = CAdventureCore::ProfileSettingsFile("Profile1");
        ASSERT_TRUE(settings);
        EXPECT_TRUE(std::filesystem::exists(*settings));
        std::vector<std::string> shown;
        ASSERT_TRUE(m_game.RunUntil(
            [&] {
                const std::string screen = CurrentScreen();
                if (!screen.empty() && (shown.empty() || shown.back() != screen))
                    shown.push_back(screen);
                return screen == kMenus;
            },
            4000))
            << m_game.Log();
        EXPECT_EQ(shown, (std::vector<std::string>{kLogos, kMenus}));
    }

    // A new game from the menus: the garden under the in-game interface.
    void StartANewGame()
    {
        ASSERT_TRUE(m_game.RunUntil([&] { return !m_core->IsTransitionRunning(); }));
        ASSERT_TRUE(ClickOnNamed("NewGame"));
        ASSERT_TRUE(m_game.RunUntil([&] { return CurrentScreen().empty(); })) << CurrentScreen();
        ASSERT_TRUE(m_game.RunUntil(
            [&] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning() && CentreShowsPlace(m_game, 0); }))
            << m_game.Log();
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
        ASSERT_NE(m_hud, nullptr);
        EXPECT_TRUE(m_hud->IsCursorShown());
    }

    // The loudest sample the game's sound device sends out while done() is false.
    int32_t LoudestUntil(const std::function<bool()>& done)
    {
        Platform::CDirectSoundDevice* device = GetStaticSoundManager()->GetDirectSound();
        if (!device)
            return 0;
        auto loudest = std::make_shared<std::atomic<int32_t>>(0);
        device->SetOutputTap([loudest](const int16_t* samples, uint32_t frames) {
            for (uint32_t i = 0; i < frames * 2; ++i)
                if (std::abs(int32_t(samples[i])) > *loudest)
                    *loudest = std::abs(int32_t(samples[i]));
        });
        m_game.RunUntil([&] { return done() || *loudest > 1000; });
        device->SetOutputTap(nullptr);
        return *loudest;
    }

    // Into the hall by its door, then its screen's movie: a subtitle shows
    // and the hall comes back at its end.
    void WatchTheHallsMovie()
    {
        ASSERT_TRUE(ClickCentreAndArriveAt(m_game, kHall)) << m_game.Log();
        ASSERT_EQ(m_core->GetScriptManager().ExecuteString("GoTo(\"House\", \"Warp_3\", \"Front\")"), 0);
        ASSERT_TRUE(m_game.RunUntil([&] { return !m_core->IsTransitionRunning(); }));
        m_game.RunPasses(3);
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        ReplayLeftClick(*m_core);
        ASSERT_TRUE(m_game.RunUntil([&] { return m_core->IsVideoPlaying(); })) << m_game.Log();
        std::string subtitle;
        ASSERT_TRUE(m_game.RunUntil(
            [&] {
                if (m_core->GetSubtitleItem() && !m_core->GetSubtitleItem()->GetText().empty())
                    subtitle = m_core->GetSubtitleItem()->GetText();
                return !m_core->IsVideoPlaying();
            },
            4000))
            << m_game.Log();
        EXPECT_FALSE(subtitle.empty()) << "no subtitle was shown";
        EXPECT_TRUE(m_game.RunUntil([&] { return IsCurrent(*m_core, kHall) && CentreShowsPlace(m_game, kHall); }))
            << m_game.Log();
        EXPECT_TRUE(m_game.RunUntil([&] { return m_hud->IsCursorShown(); })) << "the pointer comes back with the hall";
    }

    // Up to the attic's view: the keeper walks to his lectern, talks, and the
    // answer about the stone wall opens its card; a click closes it, the
    // hatch leads down and the attic's window back to the garden.
    void PlayTheAtticAndComeDown()
    {
        ASSERT_TRUE(ClimbToTheAtticView(m_game)) << m_game.Log();
        m_game.RunPasses(3);
        const C3DVector start = kSampleAtticKeeperStart;
        EXPECT_GT(KeeperPixels(m_game, SceneOnScreen(*m_core, start)), 100) << "the keeper over the picture";
        const C3DVector lectern = (kSampleAtticLectern.low + kSampleAtticLectern.high) * 0.5f;
        ASSERT_TRUE(WalkTheKeeperTo(m_game, {lectern.x, 0.0f, lectern.z})) << m_game.Log();
        EXPECT_LT((AtticKeeper(*m_core)->GetPosition() - C3DVector(lectern.x, 0.0f, lectern.z)).Length(), 1.0f);
        std::string said;
        ASSERT_TRUE(m_game.RunUntil([&] {
            if (!AtticSubtitle(*m_core).empty())
                said = AtticSubtitle(*m_core);
            return m_hud->IsInChoiceList();
        })) << m_game.Log();
        EXPECT_EQ(said, SampleLineText(kSampleAtticLines, 3201));
        ASSERT_NE(AtticChoices(*m_core), nullptr);
        EXPECT_EQ(AtticChoices(*m_core)->GetEntries().size(), 2u);
        m_game.RunPasses(2);
        ASSERT_TRUE(ChooseInTheAttic(m_game, 3202));
        ASSERT_TRUE(m_game.RunUntil([&] { return m_hud->IsBaseDocShown(); })) << m_game.Log();
        ClickInTheAttic(m_game, start);
        ASSERT_TRUE(m_game.RunUntil([&] { return !m_hud->IsBaseDocShown(); })) << m_game.Log();
        const SampleBox& lid = kSampleAtticHatch;
        ClickInTheAttic(m_game, {(lid.low.x + lid.high.x) * 0.5f, lid.low.y, (lid.low.z + lid.high.z) * 0.5f});
        ASSERT_TRUE(m_game.RunUntil([&] { return IsCurrent(*m_core, 3) && !m_core->IsTransitionRunning(); }))
            << m_game.Log();
        ASSERT_TRUE(m_game.RunUntil([&] { return m_core->GetCurScene()->IsViewSettled(); }));
        // The window asks before it opens: its first button opens it.
        ASSERT_TRUE(AskAtTheAtticWindow(m_game)) << m_game.Log();
        ClickMessageBoxButton(*m_core, 1);
        ASSERT_TRUE(m_game.RunUntil([&] { return IsCurrent(*m_core, 0) && CentreShowsPlace(m_game, 0); }))
            << m_game.Log();
    }

    // The current screen's widget of that name.
    const CWidget* Named(const char* name) const
    {
        const CWidget* widget = NamedWidget(*m_core, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A click on the widget at the fraction across of its width.
    bool ClickOnNamed(const char* name, float across = 0.5f)
    {
        if (!m_game.RunUntil([&] { return !m_core->IsTransitionRunning() && !m_core->GetInputRecorder()->IsReplaying(); }))
            return false;
        const CWidget* widget = Named(name);
        if (!widget)
            return false;
        ReplayClickOn(*m_core, *widget, across);
        return true;
    }

    // The menus over the workshop: the game saved into slot 1, then back to
    // the workshop and the game.
    void SaveFromTheMenus()
    {
        ASSERT_TRUE(m_game.RunUntil([&] { return !m_core->GetInputRecorder()->IsReplaying(); }));
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        ReplayRightClick(*m_core);
        ASSERT_TRUE(m_game.RunUntil([&] { return Workshop(*m_core) != nullptr; })) << m_game.Log();
        // The frame of the object in hand covers the button's left part.
        ASSERT_TRUE(ClickOnNamed("Menu", 0.85f));
        ASSERT_TRUE(m_game.RunUntil([&] { return CurrentScreen() == kMenus; })) << m_game.Log();
        EXPECT_EQ(m_core->GetScriptManager().ExecuteString("r = IsEmptySav(1)"), 0);
        EXPECT_EQ(Global(*m_core, "r"), "1") << "a first start has no save";
        ASSERT_TRUE(ClickOnNamed("Save"));
        ASSERT_TRUE(m_game.RunUntil([&] { return NamedWidget(*m_core, "SaveSlot1"); }));
        ASSERT_TRUE(ClickOnNamed("SaveSlot1"));
        ASSERT_TRUE(m_game.RunUntil([&] { return Global(*m_core, "MENUS_SAVE_RESULT") != ""; })) << m_game.Log();
        EXPECT_EQ(Global(*m_core, "MENUS_SAVE_RESULT"), "0") << m_game.Log();
        EXPECT_EQ(m_core->GetScriptManager().ExecuteString("r = IsEmptySav(1)"), 0);
        EXPECT_EQ(Global(*m_core, "r"), "0");
        ASSERT_TRUE(ClickOnNamed("Back"));
        ASSERT_TRUE(m_game.RunUntil([&] { return NamedWidget(*m_core, "Continue"); }));
        ASSERT_TRUE(ClickOnNamed("Continue"));
        ASSERT_TRUE(m_game.RunUntil([&] { return Workshop(*m_core) != nullptr; })) << m_game.Log();
        ASSERT_TRUE(m_game.RunUntil([&] { return !m_core->GetInputRecorder()->IsReplaying(); }));
        GetMouse().SetPosition(m_core->GetScreenWidth() / 2, m_core->GetScreenHeight() / 2);
        ReplayRightClick(*m_core);
        ASSERT_TRUE(m_game.RunUntil([&] { return m_core->GetCurScreen() == nullptr && !Workshop(*m_core); }))
            << m_game.Log();
    }

    // The gate's card printed to a file: one page with its title and body.
    void PrintTheGatesCard()
    {
        const std::string path = m_folder.File("gate.pdf");
        {
            PrintFileSetting setting(path);
            EXPECT_EQ(m_core->GetScriptManager().ExecuteString("CreatePrintManager(); PrintCard(1, 2)"), 0);
        }
        const std::string text = PdfText(path);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page:\n" << text;
        for (const char* expected : {"The gate", "An iron gate in the stone wall, painted green."})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        EXPECT_EQ(text.find('@'), std::string::npos) << text;
    }

    CTemporaryFolder m_folder;
    CIntactSampleGame m_game{CSampleGame::Mode::kInstalled, CSampleGame::Intro::kShown, CSampleGame::Clock::kStepped};
    CAdventureCore* m_core = nullptr;
    CAdventureInterface* m_hud = nullptr;
};

TEST_F(SamplePlaythroughTest, TheWholeGameFromAFirstStart)
{
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheMenus());
    ASSERT_NO_FATAL_FAILURE(StartANewGame());
    EXPECT_GT(LoudestUntil([] { return false; }), 1000) << "the garden is silent";
    ASSERT_NO_FATAL_FAILURE(PlayTheAtticAndComeDown());
    ASSERT_NO_FATAL_FAILURE(WatchTheHallsMovie());
    ASSERT_NO_FATAL_FAILURE(CutTheBananaInTheWorkshop(m_game));
    ASSERT_NO_FATAL_FAILURE(SaveFromTheMenus());
    PrintTheGatesCard();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
