// The developers' capture tool on the running sample: switched on in
// config.ini, it records the garden at television rates from a replayed R and
// takes a screenshot without cursor from a replayed C.
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/AviReader.h"
#include "tools/CaptureTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace e2e;

constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyV = 47;

// Call this before Start(): the fixture edits the file first and starts the game after. The new
// line goes directly under the section's header, so config.ini must already hold "[OPTION]" ended
// by a plain newline.
void TurnCaptureToolOn(const CSampleGame& game)
{
    const std::filesystem::path folder = std::filesystem::path(game.ExecutablePath()).parent_path();
    std::stringstream text;
    // The input stream is a temporary, closed at the end of this statement, so the whole text is
    // in memory before the output stream below empties the same file.
    text << std::ifstream(folder / "config.ini").rdbuf();
    std::string content = text.str();
    // The 9 is the length of "[OPTION]" plus its newline, which puts the insertion at the start of
    // the next line.
    content.insert(content.find("[OPTION]\n") + 9, "CAPTURETOOL=1\n");
    std::ofstream(folder / "config.ini") << content;
}

// Plays one key press through the game's own input recorder. The file reader set here ignores the
// path it is given and hands back the sequence built in memory, so no Key.rec has to exist. It
// holds its own copy of the bytes and does not depend on this function's locals. The call only
// begins the replay; the callers run the game until the key has had its effect.
void ReplayKey(CAdventureCore& core, int32_t key)
{
    const std::string sequence = CSequenceWriter().Press(key, 20, 40).Build();
    CInputRecorder* recorder = core.GetInputRecorder();
    recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
        bytes = sequence;
        return true;
    });
    recorder->PlaySequence("Scp\\Key.rec");
}

// Returns full paths, in whatever order the directory gives them and without entering subfolders.
// Callers therefore check the count before they use the first one.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& end)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().string();
        // The length test comes first: for a name shorter than the ending, the unsigned
        // subtraction would wrap round.
        if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            found.push_back(name);
    }
    return found;
}

// A top-down TGA's pixels (32-bit, or 16-bit x1r5g5b5 from a 16-bit screen)
// as 0xRRGGBB; empty when it is neither.
std::vector<uint32_t> ReadTga(const std::string& path, int32_t& width, int32_t& height)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
    // The size is tested first because the header takes 18 bytes, and bytes 16 and 17 are read
    // only once they are known to exist. Bit 0x20 of byte 17 marks rows stored from the top.
    if (bytes.size() < 18 || !(byte(17) & 0x20) || (byte(16) != 32 && byte(16) != 16))
        return {};
    const size_t pixelBytes = byte(16) / 8;
    width = int32_t(byte(12) | byte(13) << 8);
    height = int32_t(byte(14) | byte(15) << 8);
    // Byte 0 gives the length of an optional identification field between the header and the
    // pixels.
    const size_t start = 18 + byte(0);
    if (bytes.size() < start + size_t(width) * height * pixelBytes)
        return {};
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t at = start + i * pixelBytes;
        if (pixelBytes == 4) {
            // The file stores blue, green, red, alpha; alpha is dropped.
            pixels[i] = byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
            continue;
        }
        const uint32_t v = byte(at) | byte(at + 1) << 8;
        // Each 5-bit channel lands in the top bits of its 8-bit place, the low three staying zero:
        // 31 becomes 248, so white reads as 0xF8F8F8. Comparisons need a tolerance for that.
        pixels[i] = ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
    }
    return pixels;
}

// Compares by index over the shorter picture only, so an empty one differs nowhere and two widths
// would be compared askew. Sizes have to be checked apart from this.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance)
{
    int differing = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += !NearColour(a[i], b[i], tolerance);
    return differing;
}

class SampleCaptureToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        TurnCaptureToolOn(m_game);
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        // Start-up's fades last their game time, 1/150 s a frame.
        ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); }, 2000))
            << m_game.Log();
        // Checked before the pointer is fetched, since the tests use m_tool without testing it.
        ASSERT_TRUE(m_core->IsCaptureToolActive());
        m_tool = m_core->GetCaptureTool();
        m_output = m_tool->GetOutputPath();
    }

    CIntactSampleGame m_game{CSampleGame::Mode::kDeveloper};
    CAdventureCore* m_core = nullptr;
    CCaptureTool* m_tool = nullptr;
    std::string m_output;
};

// The expected length of each film is worked out from the tool's own frame counter, not from a
// fixed number, as the replayed keys take effect some passes after they are sent.
TEST_F(SampleCaptureToolTest, AReplayedRRecordsTwoSecondsOfTheGardenAtBothRates)
{
    // Statistics off: the frames no writer takes are not drawn over.
    ReplayKey(*m_core, kKeyV);
    // A sequence is not replayed while the one before it still plays.
    ASSERT_TRUE(m_game.RunUntil(
        [this] { return !m_tool->AreStatisticsShown() && !m_core->GetInputRecorder()->IsReplaying(); }, 200));
    ReplayKey(*m_core, kKeyR);
    ASSERT_TRUE(m_game.RunUntil([this] { return m_tool->IsRecording(); }, 200));
    // The frame that started the recording and the next two are not shown
    // and give no picture.
    const uint32_t first = m_tool->GetFrameCounter() + 3;
    uint32_t last = 0;
    // At 150 frames a second, 300 frames are two seconds.
    while (m_tool->GetFrameCounter() < first + 300) {
        m_game.RunPasses(1);
        last = m_tool->GetFrameCounter();
    }
    ASSERT_TRUE(m_tool->IsRecording());
    ReplayKey(*m_core, kKeyR);
    // The counter is noted only while recording still runs, so the pass that finds it stopped does
    // not move the last frame on.
    ASSERT_TRUE(m_game.RunUntil([this, &last] {
        if (m_tool->IsRecording())
            last = m_tool->GetFrameCounter();
        return !m_tool->IsRecording();
    }, 200));

    // One frame in 6 of 150 a second makes 25, one in 5 makes 30. From 7 to 307, for instance, 50
    // frames divide by 6 and 61 by 5; frame 30 counts for both.
    size_t pal = 0, ntsc = 0;
    for (uint32_t c = first; c <= last; ++c) {
        pal += c % 6 == 0;
        ntsc += c % 5 == 0;
    }
    ASSERT_GE(pal, 50u);
    for (const auto& [end, frames, rate] : {std::tuple{".pal.avi", pal, 25u}, std::tuple{".ntsc.avi", ntsc, 30u}}) {
        const std::vector<std::string> files = FilesEndingWith(m_output, end);
        ASSERT_EQ(files.size(), 1u) << end;
        const std::string name = std::filesystem::path(files[0]).filename().string();
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix.
        EXPECT_EQ(name.rfind(std::string(kSamplePlaces[0].decor) + "_" + kSamplePlaces[0].scene + "_", 0), 0u) << name;
        const SAviContents avi = ReadAviFile(files[0]);
        ASSERT_TRUE(avi.ok) << avi.error;
        EXPECT_EQ(avi.frames.size(), frames) << end;
        EXPECT_EQ(avi.rate, rate);
        EXPECT_EQ(avi.width, m_core->GetScreenWidth());
    }
    EXPECT_EQ(FilesEndingWith(m_output, ".tga").size(), 1u) << "the first frame";
    EXPECT_EQ(FilesEndingWith(m_output, ".cfg").size(), 1u) << "the presets";
}

TEST_F(SampleCaptureToolTest, AReplayedCWritesAScreenshotWithoutCursorOrOverlay)
{
    m_game.RunPasses(2);
    int32_t width = 0, height = 0;
    std::vector<uint32_t> withCursor = m_game.ReadPresentedPicture(width, height);
    ReplayKey(*m_core, kKeyC);
    ASSERT_TRUE(m_game.RunUntil([this] { return m_tool->HidesCursor(); }, 200));
    // Read before another pass runs, while the frame without cursor is still the presented one.
    const std::vector<uint32_t> without = m_game.ReadPresentedPicture(width, height);
    m_game.RunPasses(1);
    EXPECT_FALSE(m_tool->HidesCursor()) << "hidden for one frame only";
    const std::vector<std::string> shots = FilesEndingWith(m_output, ".tga");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("_screenshot_"), std::string::npos);
    int32_t shotWidth = 0, shotHeight = 0;
    const std::vector<uint32_t> shot = ReadTga(shots[0], shotWidth, shotHeight);
    ASSERT_EQ(shotWidth, width);
    ASSERT_EQ(shotHeight, height);
    EXPECT_EQ(Differing(shot, without, 8), 0);
    // Shows that the comparison can see the cursor and overlay at all; otherwise the match above
    // would prove little.
    EXPECT_GT(Differing(withCursor, without, 8), 0) << "the cursor and the overlay were on the screen before";
}

}  // namespace
