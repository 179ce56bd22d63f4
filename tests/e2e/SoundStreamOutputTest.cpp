/*
 * Streams generated tones through the sound manager, which pulls the data from a memory reader by
 * callbacks while the test steps the mixer. One test compares a long stereo stream sample by
 * sample with its source; the other moves a mono source past the listener and watches the energy
 * shift between the channels.
 */
#include "sound/SoundManager.h"
#include "tests/support/NullAudio.h"
#include "tests/support/SoundLibraryFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::CMemorySoundReader;
using TestSupport::CSoundLibraryFixture;

TEST(SoundStreamOutput, TenSecondStreamPlaysGaplessWhileTheTimerRefillsIt)
{
    CSoundLibraryFixture library(0x4000C1);
    const std::vector<uint8_t> pcm = TestSupport::ToneBytes(523.25, 22050, 2, 10 * 22050, 7000);
    CMemorySoundReader reader(pcm, 22050, 16, 2);
    SoundHandle* handle = nullptr;
    ASSERT_EQ(library.Manager().OpenStream2D("music", 0, &handle, &CMemorySoundReader::Open,
                                             &CMemorySoundReader::Read, &CMemorySoundReader::Seek,
                                             &CMemorySoundReader::Close, &reader),
              1);
    // Half a second longer than the stream, so that its end and the silence after it are in the
    // mix.
    const std::vector<int16_t> mixed = library.Run(10500);
    EXPECT_EQ(library.Manager().IsSoundPlaying(handle), 0);
    const std::vector<int16_t> expected = TestSupport::Samples16(pcm);
    ASSERT_GE(mixed.size(), expected.size());
    // The tone starts at a zero sample: find the first frame of sound, one before it.
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0)
        ++first;
    // Dividing by two turns the sample index into a frame, and doubling goes back to the frame's
    // left sample. With first at 442 the frame is 221 and start is 440.
    const size_t start = (first / 2 - 1) * 2;
    // In a mix that is silent throughout, the search stops at its end and this check fails before
    // the loop can read past it.
    ASSERT_LE(start + expected.size(), mixed.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(mixed[start + i], expected[i]) << "sample " << i;
    for (size_t i = start + expected.size(); i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], 0) << "after the end, sample " << i;
    EXPECT_GT(reader.reads, 280);  // refilled segment by segment
    library.Manager().ReleaseSound(handle);
}

TEST(SoundStreamOutput, SourceMovingFromTheLeftToTheRightMovesAcrossTheChannels)
{
    CSoundLibraryFixture library(0x4000C1);
    CSoundManager& manager = library.Manager();
    // Five seconds outlast the nine steps of 200 ms, so the source sounds during every one.
    CMemorySoundReader reader(TestSupport::ToneBytes(330, 22050, 1, 5 * 22050, 8000), 22050, 16, 1);
    Sound3DParams params;
    manager.GetDefault3DParams(&params);
    manager.Set3DPosition(&params, -4, 0, 1);
    SoundHandle* handle = nullptr;
    ASSERT_EQ(manager.OpenStream3D("bee", &params, 0, &handle, &CMemorySoundReader::Open, &CMemorySoundReader::Read,
                                   &CMemorySoundReader::Seek, &CMemorySoundReader::Close, &reader),
              1);
    std::vector<double> balance;  // right energy minus left energy, per step
    for (int step = 0; step <= 8; ++step) {
        // x runs from -4 to 4 and is 0 at step 4, always one unit ahead on z. The new place
        // reaches the playing sound only with the apply call that follows.
        manager.Set3DPosition(&params, float(step - 4), 0, 1);
        manager.Apply3DParamsToSound(handle, &params);
        const std::vector<int16_t> part = library.Run(200);
        double left = 0, right = 0;
        for (size_t i = 0; i + 1 < part.size(); i += 2) {
            left += std::abs(part[i]);
            right += std::abs(part[i + 1]);
        }
        // The balance stays between -1 and 1 whatever the loudness, and the added 1 avoids
        // dividing by zero if a part is silent.
        balance.push_back((right - left) / (right + left + 1));
    }
    EXPECT_LT(balance.front(), -0.5);  // on the left
    EXPECT_NEAR(balance[4], 0.0, 0.01);  // ahead
    EXPECT_GT(balance.back(), 0.5);    // on the right
    // Strictly rising, so a step that leaves the sound where it was fails as well.
    for (size_t i = 1; i < balance.size(); ++i)
        EXPECT_GT(balance[i], balance[i - 1]) << i;
    manager.ReleaseSound(handle);
}
