/*
 * Checks how the one shared sound manager starts and closes, which mode flags its mixing setting
 * gives, and how mixer volumes convert to and from raw line values. Volumes are set through
 * CMixerVolumes and read back raw through Platform. They outlive a test, so the tests that change
 * a line set it again at the end.
 */
#include "sound/StaticSoundManager.h"

#include "platform/MixerLines.h"
#include "sound/MixerVolumes.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

TEST(StaticSoundManager, SoftwareMixingOnlyForExactlyOneLetterS)
{
    struct Case {
        const char* mixing;
        uint32_t flags;
    };
    // A lone s in either case adds 0x200000; "soft" starts with the same letter but does not
    // count.
    const Case cases[] = {{"s", 0x6000C1}, {"S", 0x6000C1}, {"soft", 0x4000C1}, {"", 0x4000C1}, {"h", 0x4000C1}};
    for (const Case& c : cases)
        EXPECT_EQ(StaticSoundModeFlags(c.mixing), c.flags) << c.mixing;
}

TEST(StaticSoundManager, StartUpOpensTheOneManagerAndPutsTheMixerBack)
{
    ASSERT_TRUE(CMixerVolumes::SetWaveVolume(0.5f));
    ASSERT_TRUE(InitializeStaticSoundManager(nullptr));
    CSoundManager* library = GetStaticSoundManager();
    EXPECT_TRUE(IsStaticSoundManagerStarted());
    EXPECT_EQ(library->GetModeFlags() & 0xFF, 0xC1u);
    EXPECT_EQ(library->GetListenerBlock().ds.vOrientFront.z, 1.0f);
    uint32_t value = 0;
    ASSERT_TRUE(Platform::GetMixerLineVolume(Platform::MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, value));
    EXPECT_EQ(value, 32639u);  // muted while opening, then the saved value
    // No close comes before this second start, and the single close below is enough for both.
    ASSERT_TRUE(InitializeStaticSoundManager(nullptr));  // a second start-up opens afresh
    EXPECT_TRUE(CloseStaticSoundManager());
    EXPECT_FALSE(IsStaticSoundManagerStarted());
    EXPECT_FALSE(CloseStaticSoundManager());
    ASSERT_TRUE(CMixerVolumes::SetWaveVolume(1.0f));
}

TEST(MixerVolumes, HalfIsWrittenAsTwoBytesOf127AndReadBackAs127Over255)
{
    float saved = 0.0f;
    ASSERT_TRUE(CMixerVolumes::GetCDVolume(saved));
    ASSERT_TRUE(CMixerVolumes::SetCDVolume(0.5f));
    uint32_t value = 0;
    ASSERT_TRUE(Platform::GetMixerLineVolume(Platform::MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, value));
    // 0.5 * 255 is 127.5, cut to 127; that byte stands in both halves of the word: 127 * 256 + 127
    // = 32639.
    EXPECT_EQ(value, 32639u);
    float read = 0.0f;
    ASSERT_TRUE(CMixerVolumes::GetCDVolume(read));
    EXPECT_EQ(read, 127.0f / 255.0f);
    // Values outside 0 to 1 are refused, not clamped.
    for (const float refused : {-0.1f, 1.5f})
        EXPECT_FALSE(CMixerVolumes::SetLineVolume(refused)) << refused;
    ASSERT_TRUE(CMixerVolumes::SetCDVolume(saved));
}
