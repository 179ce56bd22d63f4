/*
 * Checks how a screen owns a script: Create registers the file with the core's script manager and
 * keeps the handle, and ReleaseScript or the screen's destruction removes it again. The handle
 * outlives the script, so the tests ask FindScript, not GetScriptId, whether the script is still
 * there. Tests that load a script call the core's Create before the owner's.
 */
#include "tests/core/CoreFixture.h"

#include "ui/Screen.h"

namespace {

class ScriptOwnerTest : public CoreTest {
protected:
    ScriptOwnerTest() : m_core(MakeCore())
    {
        WriteInstall();
        // Appends to the list that WriteInstall has just written, so that call has to come first.
        WriteData("INS/Install.ins", m_install.ReadData("INS/Install.ins") +
                                         "AddFile(\"Scp\\Atelier.scp\",255,0)\n");
        WriteData("Scp/Atelier.scp", "ATELIER = {}\n");
    }
    CCore& m_core;
    CScreen m_owner;
};

TEST_F(ScriptOwnerTest, StartsWithoutScriptAtTheDefaultScreenSize)
{
    EXPECT_EQ(m_owner.GetScriptId(), -1);
    EXPECT_EQ(m_owner.GetVolume(), 100.0f);
    EXPECT_EQ(m_owner.GetScreenWidth(), 640);
    EXPECT_EQ(m_owner.GetScreenHeight(), 480);
    EXPECT_FALSE(m_owner.Create());
}

TEST_F(ScriptOwnerTest, CreateRegistersTheScriptAndTakesTheScreenSizeThen)
{
    // The size comes from the configuration, so it is written before a new core is made. The owner
    // was built earlier with 640 by 480; finding 1024 by 768 shows that its Create asks the core
    // again.
    WriteConfig("[OPTION]\nbScreenResolution=2\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    ASSERT_TRUE(m_owner.Create("Atelier", "Scp\\Atelier.scp", 100.0f));
    EXPECT_EQ(m_owner.GetName(), "Atelier");
    EXPECT_EQ(m_owner.GetScreenWidth(), 1024);
    EXPECT_EQ(m_owner.GetScreenHeight(), 768);
    ASSERT_NE(m_owner.GetScriptId(), -1);
    EXPECT_NE(core.GetScriptManager().FindScript(m_owner.GetScriptId()), nullptr);

    // Kept to look the script up after the release.
    const int32_t id = m_owner.GetScriptId();
    m_owner.RequestClose();
    m_owner.ReleaseScript();
    EXPECT_EQ(core.GetScriptManager().FindScript(id), nullptr);
    EXPECT_FALSE(m_owner.IsCloseRequested());
    EXPECT_EQ(m_owner.GetScriptId(), id);
    // A second release destroys nothing and only clears the flag again.
    m_owner.RequestClose();
    m_owner.ReleaseScript();
    EXPECT_FALSE(m_owner.IsCloseRequested());
}

TEST_F(ScriptOwnerTest, NullScriptFileKeepsThePreviousOneAndEmptyMeansNoScript)
{
    ASSERT_TRUE(m_core.Create(Parameters()));
    ASSERT_TRUE(m_owner.Create("Atelier", "Scp\\Atelier.scp", 50.0f));
    m_owner.ReleaseScript();
    // Null reuses the stored file name, so the same script is registered once more.
    ASSERT_TRUE(m_owner.Create("Atelier", nullptr, 50.0f));
    EXPECT_EQ(m_owner.GetScriptFile(), "Scp\\Atelier.scp");
    EXPECT_NE(m_core.GetScriptManager().FindScript(m_owner.GetScriptId()), nullptr);
    m_owner.ReleaseScript();

    CScreen silent;
    // With an empty name Create succeeds without registering anything, and the handle stays -1.
    EXPECT_TRUE(silent.Create("Silent", "", 0.0f));
    EXPECT_EQ(silent.GetScriptId(), -1);
}

TEST_F(ScriptOwnerTest, ARefusedScriptFailsAndKeepsItsHandle)
{
    ASSERT_TRUE(m_core.Create(Parameters()));
    EXPECT_FALSE(m_owner.Create("Missing", "Scp\\Missing.scp", 100.0f));
    // A handle was given out before the load failed, so a handle other than -1 does not prove that
    // a script exists.
    EXPECT_NE(m_owner.GetScriptId(), -1);
    EXPECT_EQ(m_core.GetScriptManager().FindScript(m_owner.GetScriptId()), nullptr);
}

TEST_F(ScriptOwnerTest, DestroyingTheOwnerDestroysItsScript)
{
    ASSERT_TRUE(m_core.Create(Parameters()));
    int32_t id = -1;
    {
        // The inner scope ends the owner's life before the lookup; the handle is copied out first.
        CScreen owner;
        ASSERT_TRUE(owner.Create("Atelier", "Scp\\Atelier.scp", 100.0f));
        id = owner.GetScriptId();
    }
    EXPECT_EQ(m_core.GetScriptManager().FindScript(id), nullptr);
}

}  // namespace
