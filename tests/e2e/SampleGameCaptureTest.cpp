// The capture writer on the running game: the garden's frames, as the
// engine draws them, land in a video file that reads back frame by frame.
#include "core/Core.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/AviReader.h"
#include "tools/AviWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Waits until the garden is on screen, then records one video frame after each of fifty passes,
// closes the file and parses it back. The frame count is checked against the file's list and its
// extended total. Only the first frame is compared pixel by pixel, with the picture read from the
// game in the same pass.
TEST(SampleGameCapture, TwoSecondsOfTheGardenReadBackFrameByFrame)
{
    CIntactSampleGame game;
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && CentreShowsPlace(game, 0); })) << game.Log();

    CTemporaryFolder folder;
    const std::string path = folder.File("garden.pal.avi");
    CAviWriter writer(core->GetFrameSurface());
    ASSERT_TRUE(writer.Open(path.c_str(), 25, 50));
    constexpr int kFrames = 50;
    std::vector<uint32_t> firstPicture;
    int32_t width = 0, height = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        game.RunPasses(1);
        // Read after the pass and before WriteFrame, with no pass between, so both take the same
        // picture.
        if (frame == 0)
            firstPicture = game.ReadPresentedPicture(width, height);
        writer.WriteFrame(nullptr);
    }
    // Closed before the file is read back.
    writer.Close();

    const SAviContents avi = ReadAviFile(path);
    ASSERT_TRUE(avi.ok) << avi.error;
    ASSERT_EQ(avi.frames.size(), size_t(kFrames));
    EXPECT_EQ(avi.extendedTotalFrames, uint32_t(kFrames));
    // The loops below index both pictures with one width and height, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(avi.width, width);
    ASSERT_EQ(avi.height, height);
    const std::vector<uint8_t> first = avi.Frame(avi.frames[0]);
    ASSERT_EQ(first.size(), size_t(width) * height * 4);
    int differing = 0;
    for (int32_t y = 0; y < height; ++y) {
        // With a height of 768, screen row 0 is read from stored row 767.
        const uint8_t* row = first.data() + size_t(height - 1 - y) * width * 4;  // bottom-up rows
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            // Stored as blue, green, red and a fourth byte that is ignored: 10, 20, 30 in hex
            // become 0x302010.
            const uint32_t written = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            differing += !NearColour(written, firstPicture[size_t(y) * width + x], 2);
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
