// The sample game under the script debugger: in developer mode with the
// debugger on, a breakpoint in the garden script stops the click on the door
// until the client has looked at the script's variables and says run.
#include "game/AdventureCore.h"
#include "script/LuaDebuggerServer.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/DebuggerClient.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

using namespace e2e;

// The line of the garden script's click handler that runs for clicks only,
// counted from 1; 0 when the script has no such line.
int32_t ClickLine(const CSampleGame& game)
{
    std::ifstream script(game.LooseFile("Scp/Warp_1.scp"));
    std::string line;
    for (int32_t number = 1; std::getline(script, line); ++number)
        if (line.find("CLICKED = name") != std::string::npos)
            return number;
    return 0;
}

std::string Text(const std::vector<uint8_t>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), strnlen(reinterpret_cast<const char*>(data.data()),
                                                                          data.size()));
}

void TurnDebuggerOn(const CSampleGame& game)
{
    const std::string config = std::filesystem::path(game.ExecutablePath()).parent_path() / "config.ini";
    std::stringstream text;
    text << std::ifstream(config).rdbuf();
    std::string content = text.str();
    content.insert(content.find("[OPTION]\n") + 9, "DEBUGGER=1\n");
    std::ofstream(config) << content;
}

TEST(SampleDebuggerTest, ABreakpointInTheGardenScriptStopsTheDoorClick)
{
    CTemporaryFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    CDebuggerClient client;
    std::mutex lock;
    std::string inspected;
    int32_t stoppedAt = 0;
    client.OnStop([&](CDebuggerClient& self, const std::string&, int32_t line) {
        const CDebuggerClient::Frame reply = self.Inspect("name");
        DebugValueRecord value{};
        if (reply.data.size() == sizeof value)
            std::memcpy(&value, reply.data.data(), sizeof value);
        {
            std::lock_guard<std::mutex> guard(lock);
            stoppedAt = line;
            inspected.assign(reinterpret_cast<const char*>(value.value), size_t(std::max(value.length, 0)));
        }
        self.Send(CLuaDebuggerServer::kRun, nullptr, 0);
    });

    CIntactSampleGame game(CSampleGame::Mode::kDeveloper);
    ASSERT_TRUE(game.HasData());
    TurnDebuggerOn(game);
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([core] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); }));

    // The client learns the garden script's path from the game itself.
    std::string garden;
    for (const CDebuggerClient::Frame& frame : client.Received())
        if (frame.code == CLuaDebuggerServer::kSource && Text(frame.data).find("WARP_1.SCP") != std::string::npos)
            garden = Text(frame.data);
    ASSERT_FALSE(garden.empty());
    ASSERT_EQ(client.Received().front().code, uint32_t(CLuaDebuggerServer::kLost)) << "the hello comes first";
    const int32_t clickLine = ClickLine(game);
    ASSERT_GT(clickLine, 0);
    client.AddBreakpoint(garden, clickLine);
    game.RunPasses(3);

    ASSERT_TRUE(ClickCentreAndArriveAt(game, 2)) << game.Log();
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(stoppedAt, clickLine);
    EXPECT_EQ(inspected, "Door");
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
