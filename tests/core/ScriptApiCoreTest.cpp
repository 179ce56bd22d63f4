// The script functions of levels, scenes and views answered by the engine's
// own core, not a stand-in: what a script reads is what the core holds, and
// what it asks for is queued and carried out by the core.
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "items/Item.h"
#include "platform/Window.h"
#include "tests/core/LevelFixture.h"

#include <lua5.1/lua.hpp>

namespace {

class ScriptApiCoreTest : public ActiveLevelTest {
protected:
    // Runs the chunk; the text of its global "r" ("nil" when it is not text).
    std::string Run(const std::string& chunk)
    {
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_pushnil(L);
        lua_setglobal(L, "r");
        m_core->GetScriptManager().ExecuteString(chunk.c_str());
        lua_getglobal(L, "r");
        const char* text = lua_tostring(L, -1);
        const std::string value = text ? text : "nil";
        lua_pop(L, 1);
        return value;
    }
};

}  // namespace

TEST_F(ScriptApiCoreTest, PlaceNamesComeFromTheCore)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_2"));
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case kCases[] = {
        {"r = GetCurLevelName()", "Level1"},
        {"r = GetCurLevelFileName()", "Levels\\Hall.lvl"},
        {"r = GetCurDecorName()", "Hall"},
        {"r = GetCurSceneName()", "Warp_2"},
        {"r = GetCurDecorShortCut()", "hall"},
        {"r = GetCurSceneName2()", "hallWarp_2"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
}

TEST_F(ScriptApiCoreTest, WithoutACurrentLevelNamesAreEmptyOrNil)
{
    m_core->RunDestroyAllLevels();
    ASSERT_EQ(m_core->GetCurLevel(), nullptr);
    EXPECT_EQ(Run("r = GetCurLevelName()"), "nil");
    EXPECT_NE(Log().find("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !"), std::string::npos);
    EXPECT_EQ(Run("r = GetCurLevelFileName()"), "");
    EXPECT_EQ(Run("r = GetCurDecorName()"), "");
    EXPECT_EQ(Run("r = GetCurDecorShortCut()"), "nil");
}

// Level commands are queued and carried out by the core's command queue.
TEST_F(ScriptApiCoreTest, LevelCommandsAreQueuedForTheCore)
{
    EXPECT_EQ(Run("r = LoadLevel('Levels\\\\Hall.lvl')"), "0");
    CLevel* before = m_core->FindLevel("Level1");
    m_core->RunCommandQueue();
    EXPECT_NE(m_core->FindLevel("Level1"), before) << "loaded again under its name";
    EXPECT_EQ(Run("r = SetStateLevel('Level1', 'Hall', 'Warp_1', '')"), "0");
    m_core->RunCommandQueue();
    EXPECT_TRUE(m_core->IsSceneChangeRequested());
    EXPECT_EQ(Run("r = DestroyLevel(nil)"), "-1");
    EXPECT_EQ(Run("r = DestroyLevel('Level9')"), "0");
    m_core->RunCommandQueue();
    EXPECT_NE(Log().find("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !"), std::string::npos);
    EXPECT_EQ(Run("r = DestroyAllLevel()"), "0");
    m_core->RunCommandQueue();
    EXPECT_TRUE(m_core->GetLevels().empty());
}

// A view is set on the core's current scene; a name it does not have is
// refused by the scene with its log line.
TEST_F(ScriptApiCoreTest, CameraViewsReachTheCurrentScene)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    EXPECT_EQ(Run("r = SetCameraView(nil, 0)"), "-1");
    Run("r = SetCameraView('South', 0)");
    EXPECT_NE(Log().find("Erreur( CScene \\ View ):Erreur view introuvable !"), std::string::npos);
    EXPECT_EQ(Run("r = SetCurCamera(nil, 0, 0, 0, 1, 0, 0, 0, 1)"), "-1") << "no script object";
    EXPECT_FALSE(m_core->IsCameraChangeRequested());
}

// A script's ExitGame asks the window system to end the game: the quit comes
// once the messages already queued are taken.
TEST_F(ScriptApiCoreTest, ExitGameEndsTheMessageLoop)
{
    Run("ExitGame()");
    Platform::WindowMessage message;
    bool quit = false;
    while (!quit && Platform::PeekMessage())
        quit = !Platform::GetMessage(message);
    EXPECT_TRUE(quit);
}

TEST_F(ScriptApiCoreTest, AddInventoryItemPutsTheNamedItemInTheMainInventory)
{
    auto* lamp = new CItem("Lampe", CItem::kSprite);
    m_core->AddItem(lamp);
    CInterface* inventory = m_core->GetMainInterface();
    ASSERT_NE(inventory, nullptr);
    inventory->ClearItems();
    EXPECT_EQ(Run("r = AddInventoryItem('Lampe')"), "0");
    EXPECT_EQ(inventory->FindItemByName("Lampe"), lamp);
    EXPECT_EQ(Run("r = AddInventoryItem('Lampe')"), "-1") << "already carried";
    EXPECT_EQ(Run("r = AddInventoryItem('Nulle part')"), "-1") << "no such item";
    EXPECT_EQ(inventory->GetItems().size(), 1u);
    inventory->ClearItems();
}
