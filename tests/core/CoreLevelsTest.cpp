/*
 * Checks how the core loads, changes and destroys levels, and what its getters answer when no
 * level is current. The tests start with Level1, from Levels\Hall.lvl, current but with no decor
 * or scene chosen. They call the core's Run methods directly, without a frame in between, and then
 * read back its level pointers and its log. A change of level does not deactivate the old level at
 * once but leaves it pending, and several tests follow that pending level through later changes
 * and destructions.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "sound/SoundManagerEx.h"
#include "tests/core/LevelFixture.h"

namespace {

class CoreLevelsTest : public ActiveLevelTest {
protected:
    // Writes a level with one decor, Yard, and one scene, Gate. The file name and the level's own
    // name are independent: commands load by the first, as "Levels\\Two.lvl", and find by the
    // second, as "Level2".
    void WriteLevel(const std::string& file, const std::string& levelName)
    {
        CLevelFileWriter writer(levelName);
        writer.AddDecor("Yard", "yard").scenes.emplace_back().name = "Gate";
        const std::vector<uint8_t> bytes = writer.Build();
        m_folder.Write("data/Levels/" + file, std::string(bytes.begin(), bytes.end()));
    }
};

}  // namespace

// Levels are matched by the name inside the file: Again.lvl also calls itself Level1, so the count
// stays at 1. The replaced level was the current one, so none is current until a new change is
// asked for.
TEST_F(CoreLevelsTest, LoadingALevelOfTheSameNameReplacesIt)
{
    CLevel* first = m_core->GetCurLevel();
    ASSERT_TRUE(first);
    WriteLevel("Again.lvl", "Level1");
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Again.lvl"));
    EXPECT_EQ(m_core->GetCurLevel(), nullptr);
    ASSERT_EQ(m_core->GetLevels().size(), 1u);
    // Only the new file has a decor Yard, so finding it shows that the new contents took the place
    // of the old.
    EXPECT_TRUE(m_core->FindLevel("Level1")->FindDecor("Yard"));
    EXPECT_EQ(m_core->GetPendingDeactivation(), nullptr);
}

TEST_F(CoreLevelsTest, AFileThatCannotBeReadLeavesTheLevelsAsTheyAre)
{
    EXPECT_FALSE(m_core->RunLoadLevel("Levels\\Nope.lvl"));
    EXPECT_NE(Log().find("Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Nope.lvl. !"), std::string::npos);
    // A name from a script cannot reach a level file outside the data root.
    m_folder.Write("bin/Secret.lvl", m_folder.Read("data/Levels/Hall.lvl"));
    // The copy holds the same bytes as Hall.lvl, so the refusal comes from its path and not from
    // its contents.
    EXPECT_FALSE(m_core->RunLoadLevel("..\\bin\\Secret.lvl"));
    EXPECT_EQ(m_core->GetLevels().size(), 1u);
}

TEST_F(CoreLevelsTest, SetStateLevelRecordsWhereTheSceneChangeComesFrom)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    WriteLevel("Two.lvl", "Level2");
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Two.lvl"));
    ASSERT_TRUE(m_core->RunSetStateLevel("Level2", "Yard", "Gate", "East"));
    // The change from Level1 to Level2 leaves the last decor name empty, although Hall was current
    // before it.
    EXPECT_EQ(m_core->GetLastDecorName(), "");
    EXPECT_EQ(m_core->GetPendingDeactivation(), m_core->FindLevel("Level1"));
    // A change to an unknown level fails and leaves Level2 current.
    EXPECT_FALSE(m_core->RunSetStateLevel("Level9", "Yard", "Gate", ""));
    EXPECT_NE(Log().find("Erreur( CCore \\ SetCurLevel ) : Erreur Level Level9 introuvable !"), std::string::npos);
    EXPECT_EQ(m_core->GetCurLevel(), m_core->FindLevel("Level2"));
    ASSERT_TRUE(m_core->SetCurDecor("Yard"));
    ASSERT_TRUE(m_core->SetCurScene("Gate"));
    // This change stays within Level2, so the decor and scene set just above are recorded as the
    // place it comes from.
    ASSERT_TRUE(m_core->RunSetStateLevel("Level2", "Yard", "Gate", ""));
    EXPECT_EQ(m_core->GetLastDecorName(), "Yard");
    EXPECT_EQ(m_core->GetLastDecorShortName(), "yard");
    EXPECT_EQ(m_core->GetLastSceneName(), "Gate");
}

TEST_F(CoreLevelsTest, DestroyingThePendingLevelForgetsIt)
{
    WriteLevel("Two.lvl", "Level2");
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Two.lvl"));
    ASSERT_TRUE(m_core->RunSetStateLevel("Level2", "Yard", "Gate", ""));
    ASSERT_EQ(m_core->GetPendingDeactivation(), m_core->FindLevel("Level1"));
    // Level1 is no longer current but is still held as pending; unless that is cleared too, the
    // core would keep a pointer to a destroyed level.
    m_core->RunDestroyLevel("Level1");
    EXPECT_EQ(m_core->GetPendingDeactivation(), nullptr);
    EXPECT_EQ(m_core->FindLevel("Level1"), nullptr);
    EXPECT_EQ(m_core->GetCurLevel(), m_core->FindLevel("Level2"));
}

// One level can be pending at a time: the change to Level3 has to deactivate Level1 before Level2
// takes its place.
TEST_F(CoreLevelsTest, ASecondLevelChangeDeactivatesTheLevelStillPending)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    CSoundManagerEx* sounds = m_hall->GetSoundManager();
    WriteLevel("Two.lvl", "Level2");
    WriteLevel("Three.lvl", "Level3");
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Two.lvl"));
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Three.lvl"));
    ASSERT_TRUE(m_core->RunSetStateLevel("Level2", "Yard", "Gate", ""));
    // After the first change Level1 is only pending, so its sound manager is still registered;
    // losing it, and the current scene, is the sign of deactivation.
    EXPECT_TRUE(m_core->IsSoundManagerRegistered(sounds));
    ASSERT_TRUE(m_core->RunSetStateLevel("Level3", "Yard", "Gate", ""));
    EXPECT_FALSE(m_core->IsSoundManagerRegistered(sounds));
    EXPECT_EQ(m_hall->GetCurScene(), nullptr);
    EXPECT_EQ(m_core->GetPendingDeactivation(), m_core->FindLevel("Level2"));
}

// Without a current level a destruction only records the level's name: the
// level stays loaded, and nothing is logged.
TEST_F(CoreLevelsTest, DestroyingWithoutACurrentLevelOnlyRecordsTheName)
{
    WriteLevel("Two.lvl", "Level2");
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Two.lvl"));
    // Level1 is current here, so it is really destroyed, which leaves Level2 loaded with no level
    // current.
    m_core->RunDestroyLevel("Level1");
    ASSERT_EQ(m_core->GetCurLevel(), nullptr);
    ASSERT_EQ(m_core->FindLevel("Level1"), nullptr);
    m_core->RunDestroyLevel("Level2");
    EXPECT_NE(m_core->FindLevel("Level2"), nullptr);
    EXPECT_EQ(m_core->GetLevels().size(), 1u);
    m_core->RunDestroyAllLevels();
    EXPECT_EQ(m_core->GetLevels().size(), 1u) << "all levels: likewise only recorded";
    EXPECT_EQ(Log().find("Erreur( CCore \\ DestroyLevel )"), std::string::npos);
}

// An unknown name is only logged, and Level1 stays usable. Destroying all levels while a scene is
// active must also clear the current scene and leave no test item alive or findable.
TEST_F(CoreLevelsTest, DestroyCommands)
{
    m_core->RunDestroyLevel("Level9");
    EXPECT_NE(Log().find("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !"), std::string::npos);
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    m_core->RunDestroyAllLevels();
    EXPECT_TRUE(m_core->GetLevels().empty());
    EXPECT_EQ(m_core->GetCurScene(), nullptr);
    EXPECT_EQ(LiveTestItems(), 0);
    EXPECT_EQ(m_core->FindItem("Door"), nullptr);
}

TEST_F(CoreLevelsTest, GettersWithoutACurrentLevel)
{
    // With a level but no decor or scene chosen, the level getters answer and the other two give
    // null.
    EXPECT_EQ(std::string(m_core->GetCurLevelName()), "Level1");
    EXPECT_EQ(std::string(m_core->GetCurLevelFileName()), "Levels\\Hall.lvl");
    EXPECT_EQ(m_core->GetCurDecorName(), nullptr);
    EXPECT_EQ(m_core->GetCurSceneName(), nullptr);
    m_core->RunDestroyAllLevels();
    struct Case {
        const char* (CCore::*getter)() const;
        const char* line;
    };
    // Pairs each getter with the line it must leave in the log. The two decor getters expect the
    // same text.
    const Case cases[] = {
        {&CCore::GetCurLevelName, "Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !"},
        {&CCore::GetCurLevelFileName, "Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !"},
        {&CCore::GetCurDecorName, "Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !"},
        {&CCore::GetCurDecorShortCut, "Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !"},
        {&CCore::GetCurSceneName, "Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((m_core->*c.getter)(), nullptr) << c.line;
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
    }
    // Without a level, choosing a decor fails too, and the error is logged under SetCurLevel.
    EXPECT_FALSE(m_core->SetCurDecor("Hall"));
    EXPECT_NE(Log().find("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !"), std::string::npos);
    EXPECT_FALSE(m_core->SetCurScene("Warp_1"));
}
