// The script functions of levels, scenes and views answered by the engine's
// own core, not a stand-in: what a script reads is what the core holds, and
// what it asks for is queued and carried out by the core.
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "items/Item.h"
#include "platform/Window.h"
#include "tests/core/LevelFixture.h"
#include "tests/support/ScriptFixture.h"

namespace {

class ScriptApiCoreTest : public ActiveLevelTest {
protected:
    // Runs the chunk; the text of its global "r" ("nil" when it is not text).
    std::string Run(const std::string& chunk) { return RunForGlobal(m_core->GetScriptManager(), chunk); }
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

// A script's nil passes where a name is expected and reaches the engine as no
// name: every function that looks an item, a list or a file up by name gives
// its answer for a name no item has, with a global item present that a
// lookup could run into.
TEST_F(ScriptApiCoreTest, NilNamesGiveTheAnswerForNoItem)
{
    ASSERT_TRUE(m_core->SetCurDecor("Hall"));
    ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
    m_core->AddItem(new CItem("Lampe", CItem::kSprite));
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case kCases[] = {
        {"r = CreateSprItem(nil, 'Spr\\\\Knob.spr', 1, 0.1, 0.1, 0)", "nil"},
        {"r = CreateSprItem('Knob', nil, 1, 0.1, 0.1, 0)", "nil"},
        {"r = CreateTextItem(nil, -1, 0, 0.1, 0.1, 0.2, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')", "userdata"},
        {"r = CreateLstBoxItem(nil, nil, 0, 0.1, 0.1, 0.2, 0.2)", "userdata"},
        {"r = CreateButtonItem(nil, nil, -1, 0, 0, 0.1, 0.1, 0, 800, 600)", "nil"},
        {"r = CreateVerticalSliderItem(nil, nil, 0.1, 0.1, 0.1, 0.5)", "nil"},
        {"r = CreateLinkTextItem(nil, 'text', 0, 0.1, 0.1, 0.2, 0.2)", "nil"},
        {"r = CreateJpegItem(nil, nil, 0.1, 0.1, 0, 0)", "nil"},
        {"r = CreateTgaItem(nil, nil, 0.1, 0.1, 0, 0, 0)", "userdata"},
        {"r = CreateSpwItemInstance(nil, 'Copy')", "nil"},
        {"r = CreateSpwItemInstance('Lampe', nil)", "nil"},
        {"r = SetColorTxtButtonItem(nil, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
        {"r = SetColorLinkTextItem(nil, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
        {"r = ClearLstLines(nil)", "-1"},
        {"r = GetLstPos(nil)", "-1"},
        {"r = AddLstLine(nil, 'line')", "-1"},
        {"r = SetLstPos(nil, 1)", "-1"},
        {"r = DestroyItem(nil)", "-1"},
        {"r = DestroyItemByName(nil)", "-1"},
        {"r = SetScriptItem(nil, 1)", "-1"},
        {"r = SetNotifyItem(nil, nil, 1)", "-1"},
        {"r = SetNotifyZone(nil, 1)", "-1"},
        {"r = SetVisibleItem(nil, 1)", "-1"},
        {"r = SetVisibleItemCond(nil, 1)", "-1"},
        {"r = IsVisibleItem(nil)", "-1"},
        {"r = EnableItem(nil, 1)", "-1"},
        {"r = SetMemoSelectionLinkTextItem(nil, 1)", "-1"},
        {"r = SetItemLocDescr(nil, 1, 2)", "-1"},
        {"r = SetItemLocDescr2(nil, 1, 2, 3)", "-1"},
        {"r = GetItemLocDescr(nil)", "-1"},
        {"r = GetItemLocLongDescr(nil)", "-1"},
        {"r = GetItemName(nil)", "nil"},
        {"r = AddInventoryItem(nil)", "-1"},
        {"r = SupInventoryItem(nil)", "-1"},
        {"r = IsItemInInventory(nil)", "-1"},
        {"r = SetDraggedItem(nil)", "-1"},
        {"r = IsDraggedItem(nil)", "-1"},
        {"r = GetAnimPos(nil)", "-1"},
        {"r = IsMouseCollision(nil)", "-1"},
        {"r = IsSpwInScene(nil)", "0"},
        {"r = MoveItem(nil, 0, 0)", "0"},
        {"r = GetTransparence(nil)", "0"},
        {"r = IsIgnoredItem(nil)", "0"},
        {"AddIgnoredItem(nil) RemoveIgnoredItem(nil) r = 'done'", "done"},
        {"SetTransparence(nil, 1) SetAnimEvent(nil, 'e') SetAnimEventExec(nil, 'e', 's') r = 'done'", "done"},
        {"r = CenterCameraOn(nil)", "-1"},
        {"r = CenterCameraOnSmooth(nil)", "-1"},
        {"r = AnimSprite(nil, 1)", "-1"},
        {"r = AnimPos(nil, 1)", "-1"},
        {"r = GetAnimNbFrames(nil)", "-1"},
        {"r = GetEntityCurrentAnim(nil)", "failed"},
        {"r = GetEntityCurrentAnimFrame(nil)", "-1"},
        {"r = FrameExists(nil)", "0"},
        {"r = GetPosition3D(nil)", "userdata"},
        {"SetPosition3D(nil, Vector3D:new(0, 0, 0)) PlayAnim3D(nil, 's', 0) r = 'done'", "done"},
        {"r = ExecuteScript(nil)", "-1"},
        {"r = IsFileExist(nil)", "0"},
        {"r = LoadLevel(nil)", "-1"},
        {"CreateMask(nil) PlaySequence(nil) r = 'done'", "done"},
        {"r = StartVideo(nil, nil)", "-1"},
        {"r = SetCursor(1, nil)", "-1"},
        {"r = CreateSnd(nil, nil, 0, 0)", "-1"},
        {"r = PlaySnd(nil, 0)", "-1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    EXPECT_NE(m_core->FindGlobalItem("Lampe"), nullptr);
}

// A destroyed global item is let go of by the main inventory and by the
// drag: the scripts read it as gone, and a new object can be picked up.
TEST_F(ScriptApiCoreTest, ADestroyedItemLeavesTheInventoryAndTheDrag)
{
    m_core->AddItem(new CItem("Lampe", CItem::kSprite));
    m_core->AddItem(new CItem("Cle", CItem::kSprite));
    CInterface* page = m_core->GetMainInterface();
    ASSERT_NE(page, nullptr);
    page->ClearItems();
    struct Case {
        const char* call;
        const char* answer;
    };
    const Case kCases[] = {
        {"r = AddInventoryItem('Lampe')", "0"},
        {"r = DestroyItemByName('Lampe')", "0"},
        {"r = IsItemInInventory('Lampe')", "0"},
        {"r = SetDraggedItem('Cle')", "0"},
        {"r = DestroyItemByName('Cle')", "0"},
        {"r = GetDraggedItemName()", "nil"},
        {"r = HasDraggedItem()", "0"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    EXPECT_TRUE(page->GetItems().empty());
    EXPECT_EQ(page->GetDraggedWidget(), nullptr);
    m_core->AddItem(new CItem("Corde", CItem::kSprite));
    EXPECT_EQ(Run("SetDraggedItem('Corde') r = GetDraggedItemName()"), "Corde");
    page->SetDraggedItem(nullptr);

    // The same holds for the item that follows the cursor.
    m_core->AttachToCursor(m_core->FindGlobalItem("Corde"), 0.0f, 0.0f);
    EXPECT_EQ(Run("r = DestroyItemByName('Corde')"), "0");
    EXPECT_EQ(m_core->GetCursorAttachment(), nullptr);
}
