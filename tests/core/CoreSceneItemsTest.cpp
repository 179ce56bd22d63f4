/*
 * Checks how the core looks items up and when it asks for a scene refresh, using a level built in
 * memory and written to the test's data folder. The fixture lists the level for installation,
 * creates the core, loads the level, then selects level, decor and scene from the outside in. It
 * clears the refresh request last, so a request seen by a test comes from that test's own calls.
 */
#include "tests/core/LevelFixture.h"

#include "items/Item.h"

namespace {

// A current level with decor "D" and scene "S" holding the items "Key" and
// "Lamp" (plain test items).
class CoreSceneItemsTest : public LevelTest {
protected:
    CoreSceneItemsTest()
    {
        CLevelFileWriter writer("Level1");
        LevelFileScene scene;
        scene.name = "S";
        scene.items = {Item("Key", 0), Item("Lamp", 0)};
        writer.AddDecor("D", "d").scenes = {scene};
        const std::vector<uint8_t> bytes = writer.Build();
        WriteData("Levels/test.lvl", std::string(bytes.begin(), bytes.end()));
        // The install list is extended, not replaced, and this must happen before Create, which
        // reads it.
        WriteData("INS/Install.ins", m_install.ReadData("INS/Install.ins") + "AddFile(\"Levels\\test.lvl\",255,0)\n");
        EXPECT_TRUE(m_core->Create(Parameters())) << Log();
        EXPECT_TRUE(m_core->RunLoadLevel("Levels\\test.lvl")) << Log();
        EXPECT_TRUE(m_core->SetCurLevel("Level1"));
        EXPECT_TRUE(m_core->SetCurDecor("D"));
        EXPECT_TRUE(m_core->SetCurScene("S"));
        m_sceneKey = m_core->FindSceneItem("Key");
        m_core->ClearSceneRefreshRequest();
    }
    CItem* m_sceneKey = nullptr;
};

TEST_F(CoreSceneItemsTest, FindItemLooksAtGlobalItemsBeforeTheScene)
{
    ASSERT_NE(m_sceneKey, nullptr);
    // Spelt in another case than the scene's "Key", so the match also shows that case is ignored.
    auto* globalKey = new CItem("KEY");
    m_core->AddItem(globalKey);
    EXPECT_EQ(m_core->FindItem("Key"), globalKey);
    EXPECT_EQ(m_core->FindItem("Lamp"), m_core->FindSceneItem("Lamp"));
    EXPECT_NE(m_core->FindItem("Lamp"), nullptr);
    EXPECT_EQ(m_core->FindItem("Chair"), nullptr);
}

TEST_F(CoreSceneItemsTest, IgnoringAnItemOfTheSceneAsksForARefreshOnce)
{
    m_core->AddIgnoredItem("Lamp");
    EXPECT_TRUE(m_core->IsSceneRefreshRequested());
    m_core->ClearSceneRefreshRequest();
    m_core->AddIgnoredItem("Lamp");
    EXPECT_FALSE(m_core->IsSceneRefreshRequested());
    m_core->AddIgnoredItem("Chair");
    EXPECT_FALSE(m_core->IsSceneRefreshRequested());
}

TEST_F(CoreSceneItemsTest, RemovingAnIgnoredNameAsksForARefreshWhenTheSceneLacksIt)
{
    m_core->AddIgnoredItem("Chair");
    m_core->AddIgnoredItem("Lamp");
    m_core->ClearSceneRefreshRequest();
    // "Lamp" is among the scene's items, so lifting the ban asks for nothing; "Chair" is not, so
    // it does. Removing "Chair" again finds no entry and asks for nothing.
    m_core->RemoveIgnoredItem("Lamp");
    EXPECT_FALSE(m_core->IsSceneRefreshRequested());
    m_core->RemoveIgnoredItem("Chair");
    EXPECT_TRUE(m_core->IsSceneRefreshRequested());
    m_core->ClearSceneRefreshRequest();
    m_core->RemoveIgnoredItem("Chair");
    EXPECT_FALSE(m_core->IsSceneRefreshRequested());
}

}  // namespace
