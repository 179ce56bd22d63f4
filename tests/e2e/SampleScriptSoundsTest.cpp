// Sounds the sample game's scripts play: the interface starts the theme at
// start-up, the garden door clicks when it is clicked, and the interface's
// script hears the click end.
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class SampleScriptSoundsTest : public SampleGameAtTheGate {
protected:
    // The text of a Lua expression, through a global of its own.
    std::string Eval(const std::string& expression)
    {
        m_core->GetScriptManager().ExecuteString(("TEST_VALUE = " + expression).c_str());
        return Global(*m_core, "TEST_VALUE");
    }
};

TEST_F(SampleScriptSoundsTest, TheThemePlaysFromStartUp)
{
    EXPECT_EQ(Eval("SendCommand('IsMusicPlaying', '')"), "1");
    CMusicManager* music = m_core->GetMusicManager();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetMusic(), "Music\\Theme.ogg");
    EXPECT_EQ(music->GetVolume(), 80);
    EXPECT_EQ(music->GetLoopDelay(), 0) << "over and over";
    m_game.RunPasses(10);
    EXPECT_EQ(Eval("SendCommand('IsMusicPlaying', '')"), "1");
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

TEST_F(SampleScriptSoundsTest, TheDoorClicksAndTheInterfaceHearsTheClickEnd)
{
    EXPECT_EQ(Eval("SOUNDS_ENDED.Click"), "");
    ASSERT_TRUE(ClickCentreAndArriveAt(m_game, 2)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Door");
    EXPECT_EQ(Global(*m_core, "DOOR_CLICK"), "0") << "the click was made and played";
    EXPECT_TRUE(m_game.RunUntil([this] { return Eval("SOUNDS_ENDED.Click") == "1"; })) << m_game.Log();
    const auto& sounds = m_core->GetSoundManager()->GetSounds();
    EXPECT_EQ(sounds.find("Click"), sounds.end()) << "made to go when it ends";
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
