/*
 * Writes AVI files with CAviWriter from surfaces whose pixels are known, then reads them back and
 * compares every byte that carries colour. Most tests read with ReadAviFile, and one uses ffprobe
 * and ffmpeg as a second opinion. The fixture sends the log to a temporary folder so that tests
 * can search it, and restores the logging and part limit settings that all tests share.
 */
#include "tools/AviWriter.h"

#include "framework/BufferSurface.h"
#include "framework/Log.h"
#include "tests/support/AviReader.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Platform::FourCC;

namespace {

// A source surface whose every pixel differs: 0x00yyxxkk with k the frame.
class CPatternSource {
public:
    CPatternSource(int32_t width, int32_t height) : surface(width, height, CPixelFormat(CPixelFormat::kX8R8G8B8)) {}

    // The pixel at x 2, y 1 of frame 3 is 0x00010203, stored as the bytes 03 02 01 00. A swapped
    // row, column or frame therefore shows up in the comparison.
    void Paint(uint8_t frame)
    {
        for (int32_t y = 0; y < surface.height; ++y)
            for (int32_t x = 0; x < surface.width; ++x)
                reinterpret_cast<uint32_t*>(surface.Row(y))[x] = uint32_t(y) << 16 | uint32_t(x) << 8 | frame;
    }
    // What the file must hold for the painted frame: rows bottom-up, BGRX bytes.
    std::vector<uint8_t> Expected() const
    {
        std::vector<uint8_t> bytes;
        for (int32_t y = surface.height - 1; y >= 0; --y) {
            const uint8_t* row = surface.Row(y);
            bytes.insert(bytes.end(), row, row + surface.width * 4);
        }
        for (size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 0;  // the unused byte is not compared
        return bytes;
    }

    CBufferSurface surface;
};

// Clears the same bytes as CPatternSource::Expected, so that whatever a writer or decoder leaves
// in the unused byte cannot fail a comparison.
std::vector<uint8_t> WithoutFourthBytes(std::vector<uint8_t> bytes)
{
    for (size_t i = 3; i < bytes.size(); i += 4)
        bytes[i] = 0;
    return bytes;
}

// Log lines go to a file of the test's own folder.
class AviWriterTest : public ::testing::Test {
protected:
    AviWriterTest()
    {
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("report.log").c_str(), true, false);
    }
    // Runs even when an ASSERT leaves a test early, so a small part limit never reaches the next
    // test. The log is switched away here, before m_folder is destroyed, because members go after
    // the destructor body.
    ~AviWriterTest() override
    {
        CreateLog("", false, false);
        SetLoggingEnabled(false);
        Platform::CAviFile::SetPartLimit(uint64_t(1) << 30);
    }
    std::string Log() const { return m_folder.Read("report.log"); }

    CTemporaryFolder m_folder;
};

// Returns what the command prints to standard output, or an empty string if the pipe cannot be
// opened. The exit status is dropped, so callers judge by the text or by the file the command
// made.
std::string RunCommand(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The shell's command -v exits with 0 only when it finds the name.
bool HasTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

}  // namespace

TEST_F(AviWriterTest, ThreeFramesAtTwentyFiveAreKeyFramesWithBottomUpRows)
{
    CPatternSource source(5, 3);
    CAviWriter writer(&source.surface);
    const std::string path = m_folder.File("three.pal.avi");
    ASSERT_TRUE(writer.Open(path.c_str(), 25, 50));
    std::vector<std::vector<uint8_t>> expected;
    for (uint8_t frame = 1; frame <= 3; ++frame) {
        source.Paint(frame);
        // The expected bytes are taken before the next Paint overwrites the surface, which all
        // frames share.
        expected.push_back(source.Expected());
        writer.WriteFrame(nullptr);
    }
    writer.Close();

    const SAviContents avi = ReadAviFile(path);
    ASSERT_TRUE(avi.ok) << avi.error;
    EXPECT_EQ(avi.streamType, FourCC("vids"));
    // The frame rate is rate / scale, here 25 / 1.
    EXPECT_EQ(avi.scale, 1u);
    EXPECT_EQ(avi.rate, 25u);
    EXPECT_EQ(avi.length, 3u);
    EXPECT_EQ(avi.formatSize, 40u);
    EXPECT_EQ(avi.bitCount, 32);
    EXPECT_EQ(avi.compression, 0u);
    EXPECT_EQ(avi.width, 5);
    EXPECT_EQ(avi.height, 3);
    EXPECT_EQ(avi.mainTotalFrames, 3u);
    EXPECT_EQ(avi.extendedTotalFrames, 3u);
    ASSERT_EQ(avi.oldIndex.size(), 3u);
    ASSERT_EQ(avi.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(avi.oldIndex[i].keyFrame);
        EXPECT_TRUE(avi.frames[i].keyFrame);
        // The old index and the frame list must point to the same place, so a reader that uses
        // either finds the same picture.
        EXPECT_EQ(avi.oldIndex[i].offset, avi.frames[i].offset);
        EXPECT_EQ(WithoutFourthBytes(avi.Frame(avi.frames[i])), expected[i]) << "frame " << i;
    }
}

TEST_F(AviWriterTest, FramesPastThePartLimitSpillIntoExtensionPartsAndStayReachable)
{
    // At 1024 bytes each, at most seven frames fit under 8000 bytes, so twenty frames need at
    // least three parts. The limit is set before Open, so it holds from the first part on.
    Platform::CAviFile::SetPartLimit(8000);
    CPatternSource source(16, 16);  // 1 KB frames
    CAviWriter writer(&source.surface);
    const std::string path = m_folder.File("spill.avi");
    ASSERT_TRUE(writer.Open(path.c_str(), 30, -1));
    std::vector<std::vector<uint8_t>> expected;
    for (uint8_t frame = 0; frame < 20; ++frame) {
        source.Paint(frame);
        expected.push_back(source.Expected());
        writer.WriteFrame(nullptr);
    }
    writer.Close();

    const SAviContents avi = ReadAviFile(path);
    ASSERT_TRUE(avi.ok) << avi.error;
    ASSERT_GT(avi.partTypes.size(), 2u);
    EXPECT_EQ(avi.partTypes[0], "AVI ");
    for (size_t i = 1; i < avi.partTypes.size(); ++i)
        EXPECT_EQ(avi.partTypes[i], "AVIX");
    EXPECT_EQ(avi.extendedTotalFrames, 20u);
    EXPECT_EQ(avi.length, 20u);
    // The main header and the old index cover the first part only. The full count of 20 is found
    // in the extended header and the stream length.
    EXPECT_EQ(avi.mainTotalFrames, avi.oldIndex.size());
    EXPECT_LT(avi.oldIndex.size(), 20u);
    ASSERT_EQ(avi.frames.size(), 20u);
    for (size_t i = 0; i < avi.frames.size(); ++i)
        EXPECT_EQ(WithoutFourthBytes(avi.Frame(avi.frames[i])), expected[i]) << "frame " << i;
}

TEST_F(AviWriterTest, AFileThatCannotBeCreatedIsLoggedAndTheWriterIgnoresFramesAndClose)
{
    CPatternSource source(4, 4);
    CAviWriter writer(&source.surface);
    // The parent folders do not exist, so creating the file fails. The calls after it check that a
    // writer that never opened takes frames and Close without effect.
    const std::string path = m_folder.File("missing/folder/take.avi");
    EXPECT_FALSE(writer.Open(path.c_str(), 25, 50));
    EXPECT_NE(Log().find("Unable to create AVI file\n"), std::string::npos);
    writer.WriteFrame(nullptr);
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.FrameIndex(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AviWriterTest, ASixteenBitSourceIsWrittenAsThirtyTwoBitFrames)
{
    CBufferSurface source(2, 2, CPixelFormat(CPixelFormat::kR5G6B5));
    const uint16_t pixels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green / blue, white
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            reinterpret_cast<uint16_t*>(source.Row(y))[x] = pixels[y * 2 + x];
    CAviWriter writer(&source);
    const std::string path = m_folder.File("sixteen.avi");
    ASSERT_TRUE(writer.Open(path.c_str(), 25, 50));
    writer.WriteFrame(nullptr);
    writer.Close();

    const SAviContents avi = ReadAviFile(path);
    ASSERT_TRUE(avi.ok) << avi.error;
    EXPECT_EQ(avi.bitCount, 32);
    ASSERT_EQ(avi.frames.size(), 1u);
    // Four pixels of 4 bytes, although the source has only 2 bytes per pixel.
    ASSERT_EQ(avi.frames[0].size, 16u);
    // Bottom row first: blue, white, then red, green; bytes are B, G, R, unused,
    // each channel widened by the engine's conversion (5 bits 0xF8, 6 bits 0xFC).
    const std::vector<uint8_t> expected = {0xF8, 0, 0, 0, 0xF8, 0xFC, 0xF8, 0, 0, 0, 0xF8, 0, 0, 0xFC, 0, 0};
    EXPECT_EQ(WithoutFourthBytes(avi.Frame(avi.frames[0])), expected);
}

TEST_F(AviWriterTest, AFailedWriteIsLoggedOnce)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no device that refuses writes";
    // /dev/full can be opened but fails every write for lack of space. Frames of 1 MiB make it
    // likely that the failure comes during WriteFrame and not only when buffers are flushed.
    CPatternSource source(512, 512);
    CAviWriter writer(&source.surface);
    ASSERT_TRUE(writer.Open("/dev/full", 25, -1));
    for (int frame = 0; frame < 3; ++frame)
        writer.WriteFrame(nullptr);
    writer.Close();
    const std::string log = Log();
    const size_t first = log.find("Unable to write AVI file\n");
    ASSERT_NE(first, std::string::npos);
    // Searching from just past the first match finds any second message, so three failing frames
    // may leave one line only.
    EXPECT_EQ(log.find("Unable to write AVI file\n", first + 1), std::string::npos);
}

TEST_F(AviWriterTest, AnOutsideReaderCountsEveryFrameAndDecodesTheFirst)
{
    if (!HasTool("ffprobe") || !HasTool("ffmpeg"))
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    // The first limit keeps all twelve frames in one part. The second spreads them over several,
    // which shows that an ordinary player follows the extension parts too.
    for (const uint64_t limit : {uint64_t(1) << 30, uint64_t(8000)}) {
        Platform::CAviFile::SetPartLimit(limit);
        CPatternSource source(16, 16);
        CAviWriter writer(&source.surface);
        const std::string path = m_folder.File("probe" + std::to_string(limit) + ".avi");
        ASSERT_TRUE(writer.Open(path.c_str(), 25, 50));
        std::vector<uint8_t> first;
        for (uint8_t frame = 0; frame < 12; ++frame) {
            // The largest value is 11 * 20 = 220, which still fits in the byte.
            source.Paint(uint8_t(frame * 20));
            if (frame == 0)
                first = source.Expected();
            writer.WriteFrame(nullptr);
        }
        writer.Close();

        const std::string count = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=nb_read_frames -of csv=p=0 '" + path + "'");
        // atoi gives 0 for empty output, so a failed ffprobe run fails the comparison as well.
        EXPECT_EQ(std::atoi(count.c_str()), 12) << "part limit " << limit << ": " << count;
        const std::string raw = path + ".raw";
        RunCommand("ffmpeg -v error -y -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt bgra '" + raw + "'");
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> decoded{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_EQ(decoded.size(), first.size()) << "part limit " << limit;
        // The decoder gives rows top down.
        std::vector<uint8_t> topDown;
        // A row is 16 * 4 = 64 bytes. Expected lists the bottom row first, so taking its rows from
        // 15 down to 0 gives the decoder's order.
        for (int32_t y = 15; y >= 0; --y)
            topDown.insert(topDown.end(), first.begin() + y * 64, first.begin() + (y + 1) * 64);
        EXPECT_EQ(WithoutFourthBytes(decoded), topDown) << "part limit " << limit;
    }
}
