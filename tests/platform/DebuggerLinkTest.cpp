// The debugger link: frames cut from a byte stream, the private folder and
// the peer checked before anything is sent, frames to and from the client.
#include "platform/DebuggerLink.h"

#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/support/DebuggerClient.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WindowFixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using Frame = Platform::CDebuggerFrameReader::Frame;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

TEST(DebuggerFrameReaderTest, CutsFramesWhateverTheChunks)
{
    std::vector<uint8_t> stream = Platform::EncodeDebuggerFrame(3, "abc", 3);
    const std::vector<uint8_t> empty = Platform::EncodeDebuggerFrame(10, nullptr, 0);
    stream.insert(stream.end(), empty.begin(), empty.end());
    for (size_t chunk : {size_t(1), size_t(5), stream.size()}) {
        Platform::CDebuggerFrameReader reader;
        std::vector<Frame> frames;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.data() + at, std::min(chunk, stream.size() - at));
            while (std::optional<Frame> frame = reader.Next())
                frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), 2u) << chunk;
        EXPECT_EQ(frames[0].code, 3u);
        EXPECT_EQ(frames[0].data, Bytes({'a', 'b', 'c'}));
        EXPECT_EQ(frames[1].code, 10u);
        EXPECT_TRUE(frames[1].data.empty());
        EXPECT_FALSE(reader.Broken());
    }
}

TEST(DebuggerFrameReaderTest, AnOversizedFrameBreaksTheStream)
{
    Platform::CDebuggerFrameReader reader;
    const std::vector<uint8_t> header = Bytes({5, 0, 0, 0, 0x01, 0x00, 0x01, 0x00});  // 65537 bytes
    reader.Append(header.data(), header.size());
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Broken());
}

// A test that opens a window on the headless driver leaves the window system
// and the driver's name as it found them, for the tests after it in the same
// program.
class DebuggerLinkTest : public ::testing::Test {
protected:
    DebuggerLinkTest()
    {
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
            m_videoDriver = driver;
    }
    ~DebuggerLinkTest() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        Platform::QuitWindowSystem();
        if (m_videoDriver)
            setenv("SDL_VIDEODRIVER", m_videoDriver->c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    CTemporaryFolder m_runtime;
    std::optional<std::string> m_videoDriver;
};

TEST_F(DebuggerLinkTest, NoClientNoLink)
{
    EXPECT_FALSE(Platform::OpenDebuggerLink(nullptr));
}

TEST_F(DebuggerLinkTest, AFolderOthersCanEnterIsNotTrusted)
{
    CDebuggerClient client;
    chmod(Platform::DebuggerLinkFolder().c_str(), 0755);
    EXPECT_FALSE(Platform::OpenDebuggerLink(nullptr));
    chmod(Platform::DebuggerLinkFolder().c_str(), 0700);
    const std::optional<uintptr_t> link = Platform::OpenDebuggerLink(nullptr);
    ASSERT_TRUE(link);
    Platform::CloseDebuggerLink(*link);
}

// Frames go out whole; what the client sends waits for the window's events
// and reaches the window in the order it was sent, the client's replies
// included; a client that goes is told to the window as code 2.
TEST_F(DebuggerLinkTest, FramesTravelBothWays)
{
    auto client = std::make_unique<CDebuggerClient>();
    static std::vector<std::pair<uintptr_t, std::string>> heard;
    heard.clear();
    UseHeadlessVideo();
    const Platform::WindowHandle window = Platform::CreateWindow(
        "Link", [](Platform::WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) {
            if (message == Platform::WM_COPYDATA) {
                const auto* block = reinterpret_cast<const Platform::CopyDataBlock*>(lParam);
                heard.emplace_back(block->code, std::string(static_cast<const char*>(block->data), block->size));
            }
            return intptr_t(0);
        });
    ASSERT_NE(window, nullptr);
    const std::optional<uintptr_t> link = Platform::OpenDebuggerLink(window);
    ASSERT_TRUE(link);
    const auto collect = [](size_t count) {
        for (int i = 0; i < 1000 && heard.size() < count; ++i) {
            Platform::CollectEvents();
            Platform::Sleep(2);
        }
    };
    // The client's acknowledgement and the test's own frame leave from two
    // threads: many rounds show a test frame that overtakes the reply.
    constexpr size_t kRounds = 50;
    for (size_t round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(Platform::SendDebuggerFrame(*link, 4, "PATH", 5));
        const int source = client->WaitFor(4, round);
        ASSERT_EQ(source, int(round));
        EXPECT_EQ(client->Received()[round].data.size(), 5u);
        client->Send(7, "xyz", 3);
        collect(2 * round + 2);
        ASSERT_EQ(heard.size(), 2 * round + 2);
        EXPECT_EQ(heard[2 * round].first, 1u) << "the client acknowledges the source, round " << round;
        EXPECT_EQ(heard[2 * round + 1], std::make_pair(uintptr_t(7), std::string("xyz"))) << round;
    }
    client.reset();
    collect(2 * kRounds + 1);
    ASSERT_EQ(heard.size(), 2 * kRounds + 1);
    EXPECT_EQ(heard.back().first, Platform::kDebuggerLinkLost);
    EXPECT_FALSE(Platform::SendDebuggerFrame(*link, 4, "PATH", 5)) << "the link closed";
    Platform::DestroyWindow(window);
}

}  // namespace
