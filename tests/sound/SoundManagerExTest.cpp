/*
 * Checks the named-sound layer above the sound library: loop counts, automatic removal, fades,
 * category volumes and the notices it sends about sounds that loop or end. Time moves only when a
 * test moves it: Frame lets the device play, then calls Update with the advanced clock, while the
 * fade tests call Update directly with chosen times. Notices reach a sink that stores them in
 * order and may then run a hook, which lets a test change the list of sounds in the middle of the
 * manager's work.
 */
#include "sound/SoundManagerEx.h"

#include "framework/Log.h"
#include "platform/Audio3DRule.h"
#include "platform/DirectSoundBuffer.h"
#include "tests/support/SoundFrontEnd.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::CSoundFrontEnd;

namespace {

constexpr int32_t kSfx = int32_t(SoundCategory::Sfx);
constexpr int32_t kVoice = int32_t(SoundCategory::Voice);

// Compared member by member, so an expected list checks the order of the notices as well as their
// content.
struct Notice {
    std::string sound;
    bool looped, ended;
    bool operator==(const Notice&) const = default;
};

// Collects the notifications the managers send; a hook may act on each.
class SoundManagerExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink is static, shared by all managers, and captures this fixture.
        CSoundManagerEx::SetNotifySinkForTests(
            [this](int32_t, const std::string& sound, bool looped, bool ended, int32_t) {
                // Stored before the hook runs, so the order stays right even if the hook causes
                // further notices.
                m_notices.push_back({sound, looped, ended});
                if (m_onNotice)
                    m_onNotice(sound);
            });
        Sounds().SetNotifyScript(7);
    }
    // Needed before the members go: m_world is declared first and so destroyed last, when
    // m_notices and m_onNotice no longer exist for a late notice to use.
    void TearDown() override { CSoundManagerEx::SetNotifySinkForTests(nullptr); }

    CSoundManagerEx& Sounds() { return m_world.Sounds(); }
    // Lets the device play for milliseconds, then runs the manager's frame.
    void Frame(uint32_t milliseconds)
    {
        // The device must play first; Update can then find the sounds that ended in this stretch.
        m_world.Library().Run(milliseconds);
        m_clock += int32_t(milliseconds);
        Sounds().Update(m_clock);
    }
    int32_t Millibels(const std::string& name)
    {
        const SoundInstance* instance = m_world.Library().Manager().GetInstance(m_world.Sound(name).GetInstanceIndex());
        // DirectSound volumes are never above 0, so 1 marks a sound without an instance.
        int32_t millibels = 1;
        if (instance)
            instance->buffer->GetVolume(&millibels);
        return millibels;
    }

    CSoundFrontEnd m_world{{"wav\\Door.wav", "wav\\Bell.wav", "wav\\Line.wav"}, 100};
    std::vector<Notice> m_notices;
    std::function<void(const std::string&)> m_onNotice;
    int32_t m_clock = 1000;
};

}  // namespace

TEST_F(SoundManagerExTest, ALoopCountPlaysThatManyTimesAndSaysSo)
{
    ASSERT_TRUE(Sounds().CreateSound("door", "wav\\Door.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().PlaySound("door", 3, false));
    // Six frames give 900 ms for three plays. The first two ends report a loop, the last one
    // reports the end.
    for (int i = 0; i < 6; ++i)
        Frame(150);
    const std::vector<Notice> expected = {{"door", true, false}, {"door", true, false}, {"door", false, true}};
    EXPECT_EQ(m_notices, expected);
    EXPECT_FALSE(Sounds().IsSndPlaying("door"));
    EXPECT_TRUE(Sounds().HasSound("door"));
}

TEST_F(SoundManagerExTest, AutoDestroySoundsGoWhenTheyEndAreStoppedOrFadeDown)
{
    for (const char* name : {"ends", "stopped", "faded"})
        ASSERT_TRUE(Sounds().CreateSound(name, "wav\\Door.wav", kSfx, true, true));
    ASSERT_TRUE(Sounds().PlaySound("ends", 1, false));
    ASSERT_TRUE(Sounds().PlaySound("stopped", -1, false));
    // Equal volumes make this a plain looping start at 100. The fade-out below replaces this fade;
    // otherwise it would stay in the count, since a fade between equal volumes doesn't complete.
    ASSERT_TRUE(Sounds().FadeInSound("faded", 100, 100, 100, -1));
    ASSERT_TRUE(Sounds().FadeOutSound("faded", 100, 100, 0));
    Frame(50);
    EXPECT_TRUE(Sounds().StopSound("stopped"));
    EXPECT_FALSE(Sounds().HasSound("stopped"));
    // The first frame only recorded the clock for the fade, so these 150 ms are its whole elapsed
    // time, more than its 100.
    Frame(150);
    EXPECT_FALSE(Sounds().HasSound("ends"));
    EXPECT_FALSE(Sounds().HasSound("faded"));
    EXPECT_EQ(Sounds().GetFadeCount(), 0u);
    // The faded sound ran out once and started over; its fade's end says nothing.
    const std::vector<Notice> expected = {{"stopped", false, true}, {"ends", false, true}, {"faded", true, false}};
    EXPECT_EQ(m_notices, expected);
}

TEST_F(SoundManagerExTest, FadesMoveFromTheSecondUpdateAndEndAtTheirTarget)
{
    ASSERT_TRUE(Sounds().CreateSound("up", "wav\\Door.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().CreateSound("down", "wav\\Bell.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().CreateSound("flat", "wav\\Line.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().FadeInSound("up", 1000, 0, 100, -1));
    ASSERT_TRUE(Sounds().FadeInSound("down", 1000, 100, 100, -1));
    ASSERT_TRUE(Sounds().FadeOutSound("down", 1000, 80, 20));
    ASSERT_TRUE(Sounds().FadeInSound("flat", 1000, 40, 40, -1));
    Sounds().Update(5000);  // the first update only records the clock
    EXPECT_EQ(Sounds().GetSoundVolume("up"), 0);
    // A quarter of 1000 ms has passed: up is at 0 + 100/4 = 25 and down at 80 - 60/4 = 65.
    Sounds().Update(5250);
    EXPECT_EQ(Sounds().GetSoundVolume("up"), 25);
    EXPECT_EQ(Sounds().GetSoundVolume("down"), 65);
    Sounds().Update(5000);  // a clock that stepped back moves nothing
    // The same 250 ms must not count twice; adding this step to the progress made before would put
    // up at 50.
    Sounds().Update(5250);
    EXPECT_EQ(Sounds().GetSoundVolume("up"), 25);
    // 2000 ms after the start both fades are past their end, and the volumes stop at the targets
    // instead of running beyond them.
    Sounds().Update(7000);
    EXPECT_EQ(Sounds().GetSoundVolume("up"), 100);
    EXPECT_TRUE(Sounds().IsSndPlaying("up"));
    EXPECT_EQ(Sounds().GetSoundVolume("down"), 20);
    EXPECT_FALSE(Sounds().IsSndPlaying("down"));  // a fade down stops its sound
    EXPECT_EQ(Sounds().GetSoundVolume("flat"), 40);
    EXPECT_EQ(Sounds().GetFadeCount(), 1u);  // equal volumes never complete
    Sounds().Update(60000);
    EXPECT_EQ(Sounds().GetFadeCount(), 1u);
}

TEST_F(SoundManagerExTest, PlayingDuringAFadeDownGivesItsStartVolumeBack)
{
    ASSERT_TRUE(Sounds().CreateSound("door", "wav\\Door.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().FadeInSound("door", 1000, 90, 90, -1));
    ASSERT_TRUE(Sounds().FadeOutSound("door", 1000, 90, 10));
    // Zero is a valid clock reading. If it were taken for "not recorded yet", the update at 500
    // would be the first one and the volume would still be 90, not 90 - 80/2 = 50.
    Sounds().Update(0);
    Sounds().Update(500);
    EXPECT_EQ(Sounds().GetSoundVolume("door"), 50);
    ASSERT_TRUE(Sounds().PlaySound("door", -1, false));
    EXPECT_EQ(Sounds().GetSoundVolume("door"), 90);
    EXPECT_EQ(Sounds().GetFadeCount(), 0u);
}

TEST_F(SoundManagerExTest, AFadeWithoutDurationEndsAtTheNextUpdate)
{
    ASSERT_TRUE(Sounds().CreateSound("door", "wav\\Door.wav", kSfx, false, true));
    // A duration of 0 leaves nothing to divide by, so the fade has to count as finished at its
    // second update.
    ASSERT_TRUE(Sounds().FadeInSound("door", 0, 10, 70, -1));
    Sounds().Update(0);
    Sounds().Update(1);
    EXPECT_EQ(Sounds().GetSoundVolume("door"), 70);
    EXPECT_EQ(Sounds().GetFadeCount(), 0u);
    ASSERT_TRUE(Sounds().FadeInSound("door", 0, 30, 30, -1));  // no change, no time: stays, harmless
    Sounds().Update(2);
    EXPECT_EQ(Sounds().GetSoundVolume("door"), 30);
}

TEST_F(SoundManagerExTest, ScriptsMayRemoveAndRemakeSoundsWhileTheyAreTold)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(Sounds().CreateSound(name, "wav\\Door.wav", kSfx, true, true));
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(Sounds().PlaySound(name, 1, false));
    // All three sounds end in the same frame. While told about a, the hook removes b, which is
    // still waiting its turn, and replaces a under the same name. The old a's automatic removal
    // must not take the new one with it; the different file name shows which of the two is left.
    m_onNotice = [this](const std::string& sound) {
        if (sound == "a") {
            Sounds().DestroySound("b");
            Sounds().DestroySound("a");
            Sounds().CreateSound("a", "wav\\Bell.wav", kSfx, true, true);
        }
    };
    Frame(150);
    ASSERT_TRUE(Sounds().HasSound("a"));  // the new one stays
    EXPECT_EQ(m_world.Sound("a").GetFileName(), "wav\\Bell.wav");
    EXPECT_FALSE(Sounds().HasSound("b"));
    EXPECT_FALSE(Sounds().HasSound("c"));
    m_onNotice = [this](const std::string&) { Sounds().DestroyAllSounds(); };
    Sounds().SetNotifyScript(7);
    for (const char* name : {"x", "y"})
        ASSERT_TRUE(Sounds().CreateSound(name, "wav\\Door.wav", kSfx, true, true));
    // Neither sound was played. Stopping must still leave the list empty, even if the hook empties
    // it during the walk.
    Sounds().StopAllSounds();
    EXPECT_TRUE(Sounds().GetSounds().empty());
}

TEST_F(SoundManagerExTest, CategoryVolumesApplyAtOnceInTheirOwnManagerOnly)
{
    const auto other = m_world.MakeManager();
    ASSERT_TRUE(Sounds().CreateSound("mine", "wav\\Door.wav", kSfx, false, true));
    ASSERT_TRUE(other->CreateSound("theirs", "wav\\Bell.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().PlaySound("mine", -1, false));
    ASSERT_TRUE(other->PlaySound("theirs", -1, false));
    const SoundInstance* theirs =
        m_world.Library().Manager().GetInstance(other->GetSounds().at("theirs")->GetInstanceIndex());
    ASSERT_NE(theirs, nullptr);
    int32_t before = 0, after = 0;
    theirs->buffer->GetVolume(&before);
    // The value is static, as the getter shows, but setting it through one manager changes only
    // that manager's playing sounds.
    ASSERT_TRUE(Sounds().SetSfxVolume(50));
    EXPECT_EQ(Millibels("mine"), Platform::AmplitudePercentToMillibels(50));
    theirs->buffer->GetVolume(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Sounds().GetSoundVolume("mine"), 100);  // the sound's own volume
    EXPECT_EQ(CSoundManagerEx::GetSfxVolume(), 50.0f);

    CTemporaryFolder folder;
    SetLoggingEnabled(true);
    CreateLog(folder.File("report.log").c_str(), true, false);
    // NaN is neither below 0 nor above 100, so a check that only looks for values outside the
    // range would let it through.
    for (const float refused : {-1.0f, 100.5f, std::nanf("")})
        EXPECT_FALSE(Sounds().SetSfxVolume(refused)) << refused;
    EXPECT_EQ(CSoundManagerEx::GetSfxVolume(), 50.0f);
    EXPECT_NE(folder.Read("report.log").find("Erreur( CSoundManagerEx \\ SetSfxVolume ) : Argument invalide !\n"),
              std::string::npos);
    // Put back because the static value outlives this test and would halve the sound effects in
    // later ones.
    ASSERT_TRUE(Sounds().SetSfxVolume(100));
}

TEST_F(SoundManagerExTest, VoiceSoundsGoAndSayTheyEnded)
{
    ASSERT_TRUE(Sounds().CreateSound("line", "wav\\Line.wav", kVoice, false, true));
    ASSERT_TRUE(Sounds().CreateSound("door", "wav\\Door.wav", kSfx, false, true));
    ASSERT_TRUE(Sounds().PlaySound("line", 1, false));
    // Takes the voice sound while it plays, although it isn't set to destroy itself, and sends its
    // end notice at once, without an Update. The door never played and belongs to another
    // category, so it stays and says nothing.
    Sounds().DestroyVoiceSounds();
    EXPECT_FALSE(Sounds().HasSound("line"));
    EXPECT_TRUE(Sounds().HasSound("door"));
    const std::vector<Notice> expected = {{"line", false, true}};
    EXPECT_EQ(m_notices, expected);
}
