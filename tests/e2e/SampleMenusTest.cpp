// The game's menu in the running sample game, driven by replayed clicks: it
// opens from the game through the workshop's "Menu" button, saves into slot 1
// (the slot then shows the save's thumbnail), and after more play loads the
// slot back: the place, Hero's place in the hall, the workshop's objects and
// hand, the combination history, the retorts told and the places visited.
// Its options reach the profile and the game, and "Quit" ends the program
// with exit code 0.
#include "framework/Application.h"
#include "framework/Window.h"
#include "game/AdventureDialogManager.h"
#include "game/ApplicationCallbacks.h"
#include "game/AdventureInterface.h"
#include "game/AtelierInterface.h"
#include "game/WorkshopInventory.h"
#include "platform/InjectedInput.h"
#include "script/ScriptFunction.h"
#include "tests/e2e/SampleHall.h"
#include "tests/e2e/SampleHistory.h"
#include "tests/e2e/SampleMenusScreen.h"
#include "ui/MediaViewer2Interface.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";
constexpr uint32_t kLoadPage = 3;

class SampleMenusTest : public SampleMenusScreen {
protected:
    void TearDown() override
    {
        ClearCombiHistory();
        GetWorkshopInventory().ResetWorkshopState();
    }

    std::string Run(const std::string& line)
    {
        EXPECT_EQ(m_core->GetScriptManager().ExecuteString(line.c_str()), 0) << line << "\n" << m_game.Log();
        return Global(*m_core, "r");
    }

    // A click at a pixel of the screen: replayed through the input recorder
    // within its 800 x 600 reach, else by the window system's road, as the
    // player's click comes.
    bool ClickAt(int32_t x, int32_t y)
    {
        if (!Settle())
            return false;
        GetMouse().SetPosition(x, y);
        if (x < CInputRecorder::kReplayWidth && y < CInputRecorder::kReplayHeight) {
            ReplayLeftClick(*m_core);
            return true;
        }
        RunPasses(2);
        Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, true, x, y);
        RunPasses(2);
        Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, false, x, y);
        return true;
    }
    // A click on a widget, at the fraction across of its width (its middle
    // unless said).
    bool ClickOn(const CWidget* widget, float across = 0.5f)
    {
        EXPECT_NE(widget, nullptr);
        return widget && ClickAt(int32_t((widget->GetX() + widget->GetWidth() * across) * m_core->GetScreenWidth()),
                                 int32_t((widget->GetY() + widget->GetHeight() / 2) * m_core->GetScreenHeight()));
    }
    // The current page's widget of that name, expected there: unlike the
    // screen's own lookup, a missing widget fails the test.
    const CWidget* Named(const char* name) const
    {
        const CWidget* widget = NamedWidget(*m_core, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool ClickOn(const char* name, float across = 0.5f) { return Settle() && ClickOn(Named(name), across); }
    // The pointer on the middle of the current page's widget of that name.
    bool PointAt(const char* name)
    {
        const CWidget* widget = Settle() ? Named(name) : nullptr;
        if (!widget)
            return false;
        GetMouse().SetPosition(int32_t((widget->GetX() + widget->GetWidth() / 2) * m_core->GetScreenWidth()),
                               int32_t((widget->GetY() + widget->GetHeight() / 2) * m_core->GetScreenHeight()));
        return true;
    }

    // The pile stored into the first tab, then the banana taken from its cell.
    bool TakeTheBanana()
    {
        if (!ClickOn("StoreAll") || !RunUntil([] { return GetWorkshopInventory().GetHolding().empty(); }))
            return false;
        return ClickOn(Workshop()->GetCellWidget(1, 0)) &&
               RunUntil([] { return GetWorkshopInventory().GetHand().name == "Banane"; });
    }

    // The player's way to the menu: a right click opens the workshop, whose
    // "Menu" button opens the menu over it.
    bool OpenMenusFromTheGame(bool takeTheBanana = false)
    {
        if (!Settle())
            return false;
        GetMouse().SetPosition(512, 384);
        ReplayRightClick(*m_core);
        if (!RunUntil([this] { return Workshop() != nullptr && !m_core->IsTransitionRunning(); }))
            return false;
        if (takeTheBanana && !TakeTheBanana())
            return false;
        // The frame of the object in hand covers the button's left part.
        return ClickOn("Menu", 0.85f) && RunUntil([this] { return ShowsMenusPage(kMainPage); });
    }
    // A right click leaves the workshop for the game.
    bool LeaveTheWorkshop()
    {
        if (!Settle())
            return false;
        GetMouse().SetPosition(512, 384);
        ReplayRightClick(*m_core);
        return RunUntil([this] { return m_core->GetCurScreen() == nullptr && m_core->GetCurLevel() != nullptr; });
    }
    // "Continue" leaves the menu for the workshop, and the workshop for the
    // game.
    bool BackToTheGame()
    {
        return ClickOn("Continue") && RunUntil([this] { return Workshop() != nullptr; }) && LeaveTheWorkshop();
    }
    bool InTheHall() const
    {
        const char* scene = m_core->GetCurLevel() ? m_core->GetCurSceneName() : nullptr;
        return scene && std::string(scene) == kSampleHallView.scene && !m_core->IsTransitionRunning();
    }

    // How many points of a grid over the save slot's rectangle show something
    // else than the menu's picture.
    int SlotPointsShown() const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        const SampleScreenRect& slot = kSampleMenus.slot;
        int shown = 0;
        for (int32_t y = slot.y + 20; y < slot.y + slot.height; y += 40)
            for (int32_t x = slot.x + 20; x < slot.x + slot.width; x += 40)
                if (y < height && x < width && !NearColour(picture[size_t(y) * width + x], kSampleMenus.colour, 12))
                    ++shown;
        return shown;
    }

    // Drags the thumb of the options page's slider of that name by dx
    // pixels, with replayed input.
    bool DragSlider(const char* name, int32_t dx)
    {
        if (!PointAt(name))
            return false;
        CSequenceWriter drag;
        drag.Mouse(0, 0, 0, 20).Mouse(CMouse::kLeft, 0, 0, 60);
        for (int step = 1; step <= 8; ++step)
            drag.Mouse(CMouse::kLeft, dx / 8, 0, uint32_t(60 + 30 * step));
        drag.Mouse(0, 0, 0, 400);
        const std::string sequence = drag.Build();
        CInputRecorder* recorder = m_core->GetInputRecorder();
        recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
            bytes = sequence;
            return true;
        });
        recorder->PlaySequence("Scp\\Drag.rec");
        return Settle();
    }
    uint32_t PixelAt(int32_t x, int32_t y) const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        return x < width && y < height ? picture[size_t(y) * width + x] : 0;
    }

    std::string Visits() { return Run("r = ''; for i = 1, getn(VISITS) do r = r .. VISITS[i] .. ',' end"); }
    // The workshop's objects: the tabs' cells, then the pile.
    std::vector<std::string> Objects() const
    {
        const CWorkshopInventory& inventory = GetWorkshopInventory();
        std::vector<std::string> names;
        for (int32_t tab = 0; tab < CWorkshopInventory::kTabs; ++tab)
            for (int32_t row = 0; row < CWorkshopInventory::kRows; ++row)
                for (int32_t column = 0; column < CWorkshopInventory::kColumns; ++column)
                    if (const std::string& name = inventory.GetCell(tab, column, row).name; !name.empty())
                        names.push_back(std::to_string(tab) + ":" + name);
        for (const InventoryEntry& entry : inventory.GetHolding())
            names.push_back("pile:" + entry.name);
        return names;
    }
    CAdventureDialogManager* Dialogs() const
    {
        return dynamic_cast<CAdventureDialogManager*>(m_core->GetDialogManager());
    }
};

TEST_F(SampleMenusTest, ASlotSavedFromTheMenuLoadsBackThePlayersGame)
{
    // The game: the keeper heard at the gate, the belongings on the pile, the
    // banana cut with the knife in the history, and Hero moved in the hall.
    CAdventureDialogManager* dialogs = Dialogs();
    ASSERT_NE(dialogs, nullptr);
    Run("WARP_1.TalkToKeeper()");
    auto* hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
    ASSERT_NE(hud, nullptr);
    // The conversation, said at once, leaves the pointer hidden as a talk
    // does until its script ends it.
    RunPasses(2);
    Run("ShowCursor(1)");
    ASSERT_TRUE(!hud->IsInDialog() && hud->IsCursorShown());
    ASSERT_TRUE(dialogs->HasRetortBeenTold("Keeper_Q_1"));
    const auto told = dialogs->GetToldRetorts();
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.ResetWorkshopState();
    Run("TakeBelongings()");
    ASSERT_TRUE(EnterTheCutBananaInTheHistory());
    const std::vector<CombiFormula> history = GetCombiHistory();
    ASSERT_TRUE(GoToHall()) << m_game.Log();
    Run("local door = GetPosition3D('HeroDoor') SetPosition3D('Hero', Vector3D:new(door.x + 4, door.y, door.z + 3))");
    ASSERT_NE(Hero(), nullptr);
    const C3DVector heroPlace = Hero()->GetPosition();
    const std::string visits = Visits();

    // Saved from the menu, the banana in hand: the empty slot shows nothing,
    // then the thumbnail.
    ASSERT_TRUE(OpenMenusFromTheGame(true)) << m_game.Log();
    ASSERT_EQ(inventory.GetHand().name, "Banane");
    const std::vector<std::string> objects = Objects();
    ASSERT_TRUE(ClickOn("Save") && RunUntil([this] { return ShowsMenusPage(kSavePage); })) << m_game.Log();
    RunPasses(3);
    EXPECT_EQ(SlotPointsShown(), 0) << "slot 1 is empty";
    ASSERT_TRUE(ClickOn("SaveSlot1") && RunUntil([this] { return Global(*m_core, "MENUS_SAVE_RESULT") != ""; }));
    EXPECT_EQ(Global(*m_core, "MENUS_SAVE_RESULT"), "0") << m_game.Log();
    RunPasses(3);
    EXPECT_GT(SlotPointsShown(), 40) << "the save's thumbnail in the slot";
    EXPECT_EQ(Run("r = IsEmptySav(1)"), "0");

    // Back to the game: the hall, Hero where he stood.
    ASSERT_TRUE(ClickOn("Back") && RunUntil([this] { return ShowsMenusPage(kMainPage); }));
    ASSERT_TRUE(BackToTheGame()) << m_game.Log();
    ASSERT_TRUE(RunUntil([this] { return InTheHall(); })) << m_game.Log();
    EXPECT_LT((Hero()->GetPosition() - heroPlace).Length(), 0.01f);

    // More play: Hero moves, the garden again, the banana back on the pile,
    // the history and the retorts forgotten.
    Run("local door = GetPosition3D('HeroDoor') SetPosition3D('Hero', door)");
    ASSERT_GT((Hero()->GetPosition() - heroPlace).Length(), 1.0f);
    ASSERT_TRUE(GoTo(kSamplePlaces[0].decor, kSamplePlaces[0].scene)) << m_game.Log();
    inventory.ReturnHandToHolding();
    ASSERT_NE(Objects(), objects);
    ClearCombiHistory();
    inventory.GetHistorySet().clear();
    dialogs->ResetSubjects();
    ASSERT_NE(Visits(), visits);

    // Loaded from the menu: the slot shows its thumbnail, and the game comes
    // back as it was saved.
    ASSERT_TRUE(OpenMenusFromTheGame()) << m_game.Log();
    ASSERT_TRUE(ClickOn("Load") && RunUntil([this] { return ShowsMenusPage(kLoadPage); })) << m_game.Log();
    RunPasses(3);
    EXPECT_GT(SlotPointsShown(), 40) << "the save's thumbnail in the slot";
    ASSERT_TRUE(ClickOn("LoadSlot1") && RunUntil([this] { return Workshop() != nullptr; })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "MENUS_LOAD_RESULT"), "0") << m_game.Log();
    ASSERT_TRUE(LeaveTheWorkshop()) << m_game.Log();
    ASSERT_TRUE(RunUntil([this] { return InTheHall(); })) << m_game.Log();
    EXPECT_LT((Hero()->GetPosition() - heroPlace).Length(), 0.01f);
    EXPECT_EQ(inventory.GetHand().name, "Banane");
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(GetCombiHistory(), history);
    EXPECT_EQ(inventory.GetHistorySet(), std::set<std::string>{"Combi015a"});
    EXPECT_EQ(dialogs->GetToldRetorts(), told);
    EXPECT_EQ(Visits(), visits);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// "New game" over a running game: the garden, with no place visited before,
// and the workshop the menu was opened from closed with the menu.
TEST_F(SampleMenusTest, ANewGameStartsAgainInTheGarden)
{
    ASSERT_TRUE(GoToHall()) << m_game.Log();
    ASSERT_NE(Visits(), "");
    ASSERT_TRUE(OpenMenusFromTheGame()) << m_game.Log();
    EXPECT_TRUE(Named("Continue")->IsVisible()) << "a game runs under the menu";
    ASSERT_TRUE(ClickOn("NewGame") && RunUntil([this] {
        return m_core->GetCurScreen() == nullptr && IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning();
    })) << m_game.Log();
    EXPECT_EQ(m_core->GetInterface(), m_core->GetMainInterface());
    EXPECT_EQ(Visits(), "Warp_1,");
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The options page: subtitles off, the brightness at its highest and the
// music silent, each kept in the player's profile and given to the game.
TEST_F(SampleMenusTest, TheOptionsReachTheProfileAndTheGame)
{
    ASSERT_TRUE(OpenMenusFromTheGame()) << m_game.Log();
    ASSERT_TRUE(ClickOn("Options") && RunUntil([this] { return ShowsMenusPage(kOptionsPage); })) << m_game.Log();
    CInterface* hud = m_core->GetMainInterface();
    ASSERT_TRUE(hud->HasSubtitles());
    ASSERT_TRUE(ClickOn("Subtitles") && RunUntil([this] { return Profile("bSubtitle") == "0"; })) << m_game.Log();
    EXPECT_FALSE(hud->HasSubtitles());

    // A corner of the menu's picture, brighter once the gamma follows the
    // slider's end (2 x 100 + 10 per cent).
    const uint32_t before = PixelAt(60, 700);
    ASSERT_TRUE(NearColour(before, kSampleMenus.colour, 12)) << std::hex << before;
    ASSERT_TRUE(DragSlider("Brightness", 400)) << m_game.Log();
    EXPECT_EQ(Profile("nBright"), "100");
    RunPasses(3);
    const uint32_t after = PixelAt(60, 700);
    for (int shift : {0, 8, 16}) {
        const double expected = std::min(255.0, ((kSampleMenus.colour >> shift) & 0xFF) * 2.1);
        EXPECT_NEAR(double((after >> shift) & 0xFF), expected, 12.0) << std::hex << after;
    }

    ASSERT_TRUE(DragSlider("Music", -400)) << m_game.Log();
    EXPECT_EQ(Profile("nVolume1"), "0");
    EXPECT_EQ(CScriptFunction::GetVolumeAmbient(), 0.0);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The game's whole run, its end included, as the program runs it: the game's
// application callbacks bound, the logos, the menu, a replayed click on
// "Quit", and the window's message loop ends the process.
void QuitFromTheMenu()
{
    Ondrel::SetSettleMilliseconds(0);
    Ondrel::BindApplicationCallbacks();
    CSampleGame game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kShown, CSampleGame::Clock::kStepped);
    if (!game.HasData() || !game.Start())
        std::_Exit(3);
    CAdventureCore& core = *game.Core();
    const auto menus = [&] {
        const CScriptOwner* screen = core.GetCurScreen();
        return screen && screen->GetScriptFile() == kMenus && !core.IsTransitionRunning();
    };
    if (!game.RunUntil(menus, 2000))
        std::_Exit(4);
    const CWidget* quit = core.GetInterface()->GetRoot()->FindWidget("Quit");
    if (!quit)
        std::_Exit(5);
    GetMouse().SetPosition(int32_t((quit->GetX() + quit->GetWidth() / 2) * core.GetScreenWidth()),
                           int32_t((quit->GetY() + quit->GetHeight() / 2) * core.GetScreenHeight()));
    ReplayLeftClick(core);
    game.RunUntil([] { return false; }, 400);
    std::_Exit(6);
}

TEST(SampleMenusQuitTest, QuitFromTheMenuEndsTheProgramWithExitCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitFromTheMenu(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace e2e
