// Saved games of the running sample game: its script keeps the places
// visited in a table registered for saving, and a quick save brings it back.
#include "core/Interface.h"
#include "game/AdventureSaveManager.h"
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/WorkshopInventory.h"
#include "items/Item.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/e2e/SampleHistory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace e2e;

class SampleGameSaveTest : public SampleGameAtTheGate {
protected:
    // Runs a line of the game's script and answers the global r.
    std::string Run(const std::string& line)
    {
        EXPECT_EQ(m_core->GetScriptManager().ExecuteString(line.c_str()), 0) << line;
        return Global(*m_core, "r");
    }

    std::string Visits() { return Run("r = getn(VISITS) .. ':' .. VISITS[1] .. ',' .. VISITS[2] .. ',' .. VISITS[3]"); }
};

TEST_F(SampleGameSaveTest, AQuickLoadGivesBackThePlacesVisitedAtTheQuickSave)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 2)) << m_game.Log();
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 3)) << m_game.Log();
    ASSERT_EQ(Visits(), "3:Warp_1,Warp_3,Warp_4");

    EXPECT_EQ(Run("r = QuickSaveSav()"), "0");
    Run("VISITS = {'Warp_2'}");
    EXPECT_EQ(Run("r = QuickLoadSav()"), "0") << m_game.Log();
    EXPECT_EQ(Visits(), "3:Warp_1,Warp_3,Warp_4");
    EXPECT_EQ(Run("r = CountVisit('Warp_2')"), "4") << "the loaded table goes on growing";
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// A numbered save of the player's profile: after a new start it is listed
// with its name and user value and gives back the places visited, the
// inventory and the combination history.
TEST_F(SampleGameSaveTest, ASlotSavedFromTheScriptIsListedAndLoadsBack)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 2)) << m_game.Log();
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 3)) << m_game.Log();
    m_core->AddItem(new CItem("Lantern"));
    m_core->AddItem(new CItem("Rope"));
    CInterface* inventory = m_core->GetMainInterface();
    ASSERT_NE(inventory, nullptr);
    inventory->ClearItems();
    inventory->AddItem(m_core->FindItem("Lantern"));
    ASSERT_TRUE(EnterTheCutBananaInTheHistory());
    const std::vector<CombiFormula> history = GetCombiHistory();

    auto* saves = dynamic_cast<CAdventureSaveManager*>(m_core->GetSaveManager());
    ASSERT_NE(saves, nullptr) << "the game's save manager";
    EXPECT_EQ(Run("r = AddVariableSav('Inventory')"), "0");
    EXPECT_EQ(Run("r = UpdateTextSav('Player')"), "0");
    // The player's folder, as making the profile leaves it.
    ASSERT_TRUE(saves->ProfileFolder());
    std::filesystem::create_directories(*saves->ProfileFolder());
    EXPECT_EQ(Run("r = IsEmptySav(1)"), "1");
    EXPECT_EQ(Run("nAreaName = 3 r = UpdateGameSav()"), "0");
    EXPECT_EQ(Run("r = SaveGameSavUserdata(1, 'Garden tour', 7)"), "0") << m_game.Log();

    // A new start: the places and the inventory begin empty.
    ASSERT_TRUE(m_game.Restart()) << m_game.Log();
    m_core = m_game.Core();
    saves = dynamic_cast<CAdventureSaveManager*>(m_core->GetSaveManager());
    inventory = m_core->GetMainInterface();
    ASSERT_TRUE(saves && inventory);
    ClearCombiHistory();
    EXPECT_TRUE(GetWorkshopInventory().GetHistorySet().empty()) << "a new game's workshop";
    m_core->AddItem(new CItem("Lantern"));
    m_core->AddItem(new CItem("Rope"));
    inventory->AddItem(m_core->FindItem("Rope"));
    EXPECT_EQ(Run("r = UpdateTextSav('Player')"), "0");
    EXPECT_EQ(Run("r = GetTextSav(1) .. '/' .. GetUserdataSav(1) .. '/' .. IsEmptySav(1)"), "Garden tour/7/0");
    EXPECT_EQ(Run("r = AddVariableSav('Inventory')"), "0");
    EXPECT_EQ(Run("r = SelectGameSav(1)"), "0");
    EXPECT_EQ(saves->GetArea(), 3);
    EXPECT_EQ(Run("r = RestaureGameSav(1)"), "0") << m_game.Log();
    EXPECT_EQ(Visits(), "3:Warp_1,Warp_3,Warp_4");
    ASSERT_EQ(inventory->GetItems().size(), 1u);
    EXPECT_EQ(inventory->GetItems()[0]->GetName(), "Lantern");
    EXPECT_EQ(GetCombiHistory(), history);
    EXPECT_EQ(GetWorkshopInventory().GetHistorySet(), std::set<std::string>{"Combi015a"});
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
    ClearCombiHistory();
    GetWorkshopInventory().ResetWorkshopState();
}

// The installed game's archive holds its scripts: only loose files exist for
// IsFileExist, and no name leads out of the data root.
TEST_F(SampleGameSaveTest, IsFileExistSeesLooseFilesOnly)
{
    EXPECT_EQ(Run("r = IsFileExist('cmn\\\\CMN\\\\ins\\\\Install.ins')"), "1");
    EXPECT_EQ(Run("r = IsFileExist('Scp\\\\Global.scp')"), "0");
    EXPECT_EQ(Run("r = IsFileExist('..\\\\config.ini')"), "0");
}

}  // namespace
