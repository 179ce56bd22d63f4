/*
 * Drives a scene's Lua script through the real core and checks which callbacks run, in what order
 * and with which arguments. The fixture writes a small level and its scripts to disk, and the
 * script functions append a short mark to one Lua string. Tests make the scene current or update
 * it, then compare that string, which is emptied at each reading so that every check sees only the
 * calls since the last one.
 */
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "script/ScriptManager.h"
#include "tests/core/LevelFixture.h"

#include <lua5.1/lua.hpp>

namespace {

// A started core with a level whose scene "Room" has a script that writes
// what the engine asks of it into the global "calls".
class SceneScriptTest : public LevelTest {
protected:
    void SetUp() override
    {
        WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n");
        // "calls" must exist before a callback runs, since appending to nil is an error in Lua.
        WriteData("Scp/Global.scp", "calls = \"\"\nfunction DefaultInitialize() calls = calls .. \"D;\" end\n");
        WriteData("Scp/Room.scp", "ROOM = {}\n"
                                  "function ROOM.Initialize() calls = calls .. \"I;\" end\n"
                                  "function ROOM.UnInitialize() calls = calls .. \"X;\" end\n"
                                  "function ROOM.Update(ms) calls = calls .. \"U\" .. ms .. \";\" return 1 end\n"
                                  "function ROOM.ZoneClicNotify(name, over, clicked) calls = calls .. \"Z\" .. name .. \";\" return 1 end\n");
        m_core = &MakeCore();
        CoreStartup parameters = Parameters();
        parameters.developerDataRoot = DataRoot();
        ASSERT_TRUE(m_core->Create(std::move(parameters)));
        CLevelFileWriter writer("Scripted");
        LevelFileScene& room = writer.AddDecor("Room", "room").scenes.emplace_back();
        room.name = "Room";
        room.scriptFile = "Scp\\Room.scp";
        room.items = {Item("Door", CItem::kZone)};
        const std::vector<uint8_t> bytes = writer.Build();
        m_folder.Write("data/Levels/Room.lvl", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Room.lvl"));
        ASSERT_TRUE(m_core->RunSetStateLevel("Scripted", "Room", "Room", ""));
        // The scene is not activated here: tests that need it do so themselves, and can then tell
        // activation calls from later ones.
        ASSERT_TRUE(m_core->SetCurDecor("Room"));
    }

    std::string Global(const char* name) const
    {
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        // lua_tostring gives null for anything but a string or number, so an unset global reads as
        // "(nil)". The text is copied before the pop, after which Lua may free it.
        std::string value = text ? text : "(nil)";
        lua_pop(L, 1);
        return value;
    }
    std::string Calls()
    {
        std::string calls = Global("calls");
        m_core->GetScriptManager().ExecuteString("calls = \"\"");
        return calls;
    }
};

}  // namespace

TEST_F(SceneScriptTest, ActivationInitialisesAndUpdatesPassElapsedTime)
{
    Calls();
    ASSERT_TRUE(m_core->SetCurScene("Room"));
    EXPECT_EQ(Calls(), "D;I;");
    CScene* room = m_core->GetCurScene();
    EXPECT_EQ(m_core->FindItem("Door")->GetScriptId(), room->GetScriptId());
    // The first update after activation passes 0, later ones the time since the previous update:
    // 1000 then 1500 gives "U0;U500;".
    room->Update(1000);
    room->Update(1500);
    EXPECT_EQ(Calls(), "U0;U500;");
    // Activating the scene that is already current is a full restart: "X" for the old run, then
    // "D;I;", and the update at 2000 passes 0 again, not 500.
    ASSERT_TRUE(m_core->SetCurScene("Room"));
    EXPECT_EQ(Calls(), "X;D;I;");
    room->Update(2000);
    EXPECT_EQ(Calls(), "U0;");
}

TEST_F(SceneScriptTest, ResetFocusTellsTheItemsScript)
{
    ASSERT_TRUE(m_core->SetCurScene("Room"));
    Calls();
    // The script receives only the name after "ZCN ", and gets it before the update call of the
    // same frame, hence "ZDoor;U0;".
    m_core->GetLastFocusTag() = "ZCN Door";
    m_core->SetResetFocus(true);
    m_core->GetCurScene()->Update(100);
    EXPECT_EQ(Calls(), "ZDoor;U0;");
    EXPECT_FALSE(m_core->IsResetFocusRequested());
}

TEST_F(SceneScriptTest, ScriptFunctionsReadTheCurrentScene)
{
    ASSERT_TRUE(m_core->SetCurScene("Room"));
    CScriptManager& scripts = m_core->GetScriptManager();
    scripts.ExecuteString("level = GetCurLevelName() decor = GetCurDecorShortCut() scene = GetCurSceneName() "
                          "moving = IsSmoothChangingView() view = SetCameraView(\"Nowhere\", 0)");
    EXPECT_EQ(Global("level"), "Scripted");
    EXPECT_EQ(Global("decor"), "room");
    EXPECT_EQ(Global("scene"), "Room");
    EXPECT_EQ(Global("moving"), "0");
    EXPECT_EQ(Global("view"), "-1");
}

TEST_F(SceneScriptTest, AScriptOutsideTheDataRootIsNotRun)
{
    // The script really exists at the path the scene names, so the refusal cannot come from a
    // missing file.
    m_folder.Write("bin/Evil.scp", "evil = 1\n");
    CLevelFileWriter writer("Outside");
    LevelFileScene& scene = writer.AddDecor("Hall", "hall").scenes.emplace_back();
    scene.name = "Warp_1";
    scene.scriptFile = "..\\bin\\Evil.scp";
    const std::vector<uint8_t> bytes = writer.Build();
    m_folder.Write("data/Levels/Outside.lvl", std::string(bytes.begin(), bytes.end()));
    // One refused scene fails the whole load, and no level stays registered under "Outside".
    EXPECT_FALSE(m_core->RunLoadLevel("Levels\\Outside.lvl"));
    EXPECT_EQ(Global("evil"), "(nil)");
    EXPECT_NE(Log().find("Erreur( CScene \\ Create ):Erreur création scéne !"), std::string::npos);
    EXPECT_EQ(m_core->FindLevel("Outside"), nullptr);
}
