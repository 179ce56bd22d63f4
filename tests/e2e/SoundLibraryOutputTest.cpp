/*
 * Plays one tone twice, overlapped in time with different volumes and pans, and compares the mixed
 * samples with a sum computed from the platform's mapping functions. The test steps the mixer by
 * hand, so the number of frames it returns tells how far the first play has come when the second
 * begins.
 */
#include "platform/Audio3DRule.h"
#include "sound/SoundManager.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Platform;

namespace {

struct Gains {
    // Factors from 0 to 1 for each channel.
    float left, right;
};

// What the library's mappings make of a volume and pan, as the mixer applies them.
Gains Predicted(int32_t volume, int32_t pan)
{
    // Volume sets both channels alike; pan then only weakens the side it points away from. With
    // pan -50 the right gain shrinks and the left keeps the full volume gain.
    const float gain = MillibelsToGain(AmplitudePercentToMillibels(volume));
    const int32_t millibels = PanPercentToMillibels(pan);
    Gains gains{gain, gain};
    if (millibels > 0)
        gains.left *= MillibelsToGain(-millibels);
    else if (millibels < 0)
        gains.right *= MillibelsToGain(millibels);
    return gains;
}

}  // namespace

TEST(SoundLibraryOutput, TwoOverlappingPlaysMixToTheSumTheMappingsPredict)
{
    TestSupport::CSoundLibraryFixture library(0x4000C1);  // the engine's flags
    CSoundManager& manager = library.Manager();
    const std::vector<uint8_t> pcm = TestSupport::ToneBytes(440, 22050, 1, 22050, 9000);
    TestSupport::CMemorySoundReader reader(pcm, 22050, 16, 1);
    SoundWave wave;
    ASSERT_TRUE(library.Load(wave, reader));
    const std::vector<int16_t> tone = TestSupport::Samples16(pcm);

    library.Run(5);
    manager.SetPlayDefaults(-50, 80, 0, 0);
    int32_t first = -1, second = -1;
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, InstanceFlag::kPlayDefaults, &first), 1);
    const std::vector<int16_t> alone = library.Run(10);
    manager.SetPlayDefaults(30, 50, 0, 0);
    ASSERT_EQ(manager.PlaySoundIndexed(&wave, InstanceFlag::kPlayDefaults, &second), 1);
    EXPECT_NE(first, second);
    const std::vector<int16_t> both = library.Run(200);

    const Gains a = Predicted(80, -50), b = Predicted(50, 30);
    // The mix is interleaved stereo, two samples to a frame.
    const size_t offset = alone.size() / 2;  // frames the first play had sounded alone
    for (size_t i = 0; i < offset; ++i) {
        ASSERT_NEAR(alone[i * 2], std::nearbyint(tone[i] * a.left), 1) << i;
        ASSERT_NEAR(alone[i * 2 + 1], std::nearbyint(tone[i] * a.right), 1) << i;
    }
    for (size_t i = 0; i < both.size() / 2; ++i) {
        // The first play goes on from where it was, the second starts at the tone's first sample.
        const float s1 = tone[offset + i], s2 = tone[i];
        ASSERT_NEAR(both[i * 2], std::nearbyint(s1 * a.left + s2 * b.left), 1) << i;
        ASSERT_NEAR(both[i * 2 + 1], std::nearbyint(s1 * a.right + s2 * b.right), 1) << i;
    }
    manager.FreeWave(&wave);
}
