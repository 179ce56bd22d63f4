// The script debugger's game side: breakpoints, stops and steps through the
// Lua hooks, variables looked at and set, and the boxes and waits around a
// client that is missing, silent or gone.
#include "script/LuaDebuggerServer.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <gmock/gmock.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Identifies the client in both directions: it is given to Attach and then comes with each message
// as its sender. A message with another number is ignored.
constexpr uintptr_t kClient = 77;
// The path as the engine would name the file. The server is given this form and turns it into
// upper case itself.
const char kPath[] = "/scripts/Steps.lua";
// The form the client must use. Breakpoints are matched against this text, so one set with kPath
// never stops.
const char kUpperPath[] = "/SCRIPTS/STEPS.LUA";

// A client that answers at once, on the game's own thread: it acknowledges
// what waits for it and answers each stop with the next queued command.
class LuaDebuggerServerTest : public ::testing::Test {
protected:
    // A message the server sent, with its bytes copied, because the buffer passed to the callback
    // is not owned by the test.
    struct Sent {
        uint32_t code;
        std::vector<uint8_t> data;
    };

    LuaDebuggerServerTest()
    {
        // The scripts need the standard libraries, for instance string.rep and io.stdout in the
        // value tests.
        luaL_openlibs(L);
        CLuaDebuggerServer::SetInstance(&server);
        // Attach sends its hello before it returns, so OnSent already runs inside this
        // constructor. That works because the members it uses are initialised before the
        // constructor's body.
        server.Attach(L, kClient, [this](uint32_t code, const void* data, uint32_t size) {
            return OnSent(code, data, size);
        });
        // Keeps the text of each box, so that a test can check both the wording and how many were
        // shown.
        Platform::SetMessageBoxHandler([this](const char* text, const char*, unsigned) { boxes.push_back(text); });
    }
    // The order matters. The server lets go of the state before it is closed, since the server
    // member itself is destroyed after this body. The box handler captures this and must be
    // removed too, or a later test could call into a destroyed object.
    ~LuaDebuggerServerTest() override
    {
        server.Disconnect();
        CLuaDebuggerServer::SetInstance(nullptr);
        Platform::SetMessageBoxHandler(nullptr);
        lua_close(L);
    }

    // Plays the client inside the server's send. Answers go back through Deliver before this
    // returns, so the server finds them when it starts to wait and no second thread is needed.
    // Returning false would mean that the client is gone.
    bool OnSent(uint32_t code, const void* data, uint32_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({code, std::vector<uint8_t>(bytes, bytes + size)});
        // The message still counts as delivered, but nothing answers it, which leaves the server
        // to its timeout.
        if (silent)
            return true;
        // These are the codes the server waits on: the hello, a request, the source path and a
        // value reply. Code 1 is the server's own acknowledgement and gets no answer.
        if (code == 2 || code == 3 || code == 4 || code == 6)
            Deliver(CLuaDebuggerServer::kAcknowledge);
        // Code 5 reports a stop. The script stands still while this block runs, so atStop can ask
        // for locals of the stopped function before a command lets it go on.
        if (code == 5) {
            DebugLineRecord stop;
            std::memcpy(&stop, data, sizeof stop);
            stops.push_back(stop.line);
            if (atStop)
                atStop();
            // With no command left the script runs on, so a test that queues none, or too few,
            // does not hang at a stop.
            const uint32_t command = commands.empty() ? uint32_t(CLuaDebuggerServer::kRun) : commands.front();
            // Taken off the queue before it is delivered, so a further stop finds the next command
            // and not this one again.
            if (!commands.empty())
                commands.pop_front();
            Deliver(command);
        }
        return true;
    }

    // Hands a message to the server as if the client had sent it. The data is borrowed for the
    // length of the call.
    void Deliver(uint32_t code, const void* data = nullptr, uint32_t size = 0)
    {
        server.OnCopyData({code, size, data}, kClient);
    }
    // Sends a line record, with code 3 to add a breakpoint and code 7 to remove one.
    void Breakpoint(uint32_t code, const char* file, int32_t line)
    {
        DebugLineRecord record{};
        // The record starts zeroed and at most one byte less than the field is copied, so the path
        // always ends with a terminator. The server ignores a record without one.
        std::strncpy(record.file, file, sizeof record.file - 1);
        record.line = line;
        Deliver(code, &record, sizeof record);
    }
    // Runs a chunk as the engine runs a file, or from memory.
    void Run(const std::string& text, const char* chunkName = "@/scripts/Steps.lua")
    {
        // The source is announced before the chunk runs, and the hooks are cleared afterwards so
        // that a step still pending does not carry into the next chunk. The chunk name is
        // separate: "@" marks a file, "=" a chunk from memory.
        server.SetSource(kPath);
        ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), chunkName), 0);
        ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
        server.ClearHooks();
    }
    // The value reply to an inspect or set request.
    DebugValueRecord Ask(uint32_t code, const std::string& name, const std::string& value = "")
    {
        // Code 5 looks at a name and code 6 sets it. Zeroing the record gives the name its
        // terminator.
        DebugValueRecord request{};
        std::strncpy(request.name, name.c_str(), sizeof request.name - 1);
        // Copies the terminator as well. The caller must keep the value shorter than the record's
        // field, since nothing here limits it.
        std::memcpy(request.value, value.c_str(), value.size() + 1);
        // A type the server does not use for a value. Getting 99 back shows that the record came
        // back with its type untouched, as it does for a table.
        request.type = 99;
        // Replies arrive during Deliver, so whatever was added after this count belongs to this
        // request.
        const size_t before = sent.size();
        Deliver(code, &request, sizeof request);
        DebugValueRecord reply{};
        // Stays -1 when no reply came, which differs from each type a reply can have.
        reply.type = -1;
        for (size_t i = before; i < sent.size(); ++i)
            if (sent[i].code == 6 && sent[i].data.size() == sizeof reply)
                std::memcpy(&reply, sent[i].data.data(), sizeof reply);
        return reply;
    }
    // Numbers travel as a four-byte float at the start of the value, not as Lua's double. memcpy
    // reads them without depending on alignment.
    static float Number(const DebugValueRecord& reply)
    {
        float number = 0;
        std::memcpy(&number, reply.value, sizeof number);
        return number;
    }

    // Closed by the destructor's body and not by a member of its own.
    lua_State* L = luaL_newstate();
    CLuaDebuggerServer server{nullptr};
    // Everything the server sent, in order, beginning with the hello from the constructor.
    std::vector<Sent> sent;
    std::vector<std::string> boxes;
    // Answers for the coming stops, used from the front.
    std::deque<uint32_t> commands;
    // The line of each stop, in the order the script reached them.
    std::vector<int32_t> stops;
    // Called at each stop before the command is sent. Empty means there is nothing to do.
    std::function<void()> atStop;
    bool silent = false;
};

// The line numbers are the expected values of the tests, so adding or moving a line changes them.
// tail returns inner() directly, which makes it a tail call: its own frame is replaced and both
// end at one return.
const char kSteps[] = "function inner()\n"     // 1
                      "  local a = 1\n"        // 2
                      "  return a\n"           // 3
                      "end\n"                  // 4
                      "function tail()\n"      // 5
                      "  return inner()\n"     // 6
                      "end\n"                  // 7
                      "function outer()\n"     // 8
                      "  local x = inner()\n"  // 9
                      "  local y = tail()\n"   // 10
                      "  return x + y\n"       // 11
                      "end\n"                  // 12
                      "outer()\n"              // 13
                      "done = 1\n";            // 14

// The hello is code 2 with four bytes, and running a file then sends code 4 with its path and
// terminator. The client's acknowledgements are not in sent, so the source is the second entry. A
// relative path becomes absolute as well as upper case.
TEST_F(LuaDebuggerServerTest, TheHelloCarriesTheProcessAndTheSourceIsTheUpperCaseFullPath)
{
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 2u);
    EXPECT_EQ(sent[0].data.size(), 4u);
    Run("x = 1\n");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[1].data.data())), kUpperPath);
    EXPECT_EQ(sent[1].data.size(), std::strlen(kUpperPath) + 1);
    EXPECT_EQ(CLuaDebuggerServer::FullUpperPath("rel/a.lua").front(), '/');
}

// The stop record must carry the path in the form the client used for its breakpoint, so that the
// client can match the two.
TEST_F(LuaDebuggerServerTest, ABreakpointStopsAtItsLineWithThePath)
{
    Breakpoint(3, kUpperPath, 3);
    Run(kSteps);
    EXPECT_THAT(stops, ElementsAre(3, 3));  // inner runs twice: from outer and through tail
    const auto stop = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.code == 5; });
    ASSERT_NE(stop, sent.end());
    ASSERT_EQ(stop->data.size(), sizeof(DebugLineRecord));
    DebugLineRecord record;
    std::memcpy(&record, stop->data.data(), sizeof record);
    EXPECT_STREQ(record.file, kUpperPath);
    EXPECT_EQ(record.line, 3);
}

TEST_F(LuaDebuggerServerTest, BreakpointsCountTheirAddsAndOtherLinesStay)
{
    Breakpoint(3, kUpperPath, 9);
    Breakpoint(3, kUpperPath, 9);
    Breakpoint(3, kUpperPath, 10);
    Breakpoint(7, kUpperPath, 9);
    EXPECT_EQ(server.GetBreakpoints().at(kUpperPath).at(9), 1);
    // Removing what was never added must not create an entry or lower another one. The stops below
    // still come at 9 and 10.
    Breakpoint(7, kUpperPath, 42);         // never added
    Breakpoint(7, "/OTHER/FILE.LUA", 9);  // never added
    Run(kSteps);
    EXPECT_THAT(stops, ElementsAre(9, 10));
    Breakpoint(7, kUpperPath, 9);
    Breakpoint(7, kUpperPath, 10);
    EXPECT_TRUE(server.GetBreakpoints().empty());
    stops.clear();
    Run(kSteps);
    EXPECT_TRUE(stops.empty());
}

TEST_F(LuaDebuggerServerTest, OnlyTheUpperCaseFullPathAndFileChunksStop)
{
    Breakpoint(3, "/scripts/Steps.lua", 9);
    Run(kSteps);
    EXPECT_TRUE(stops.empty()) << "a path as written never matches";
    Breakpoint(3, kUpperPath, 9);
    // SetSource still gives the matching path here, so it is the chunk name alone that keeps the
    // breakpoint from stopping.
    Run(kSteps, "=memory");
    // Asks for a stop at the next line before the chunk starts. Even that must not stop code from
    // memory.
    Deliver(CLuaDebuggerServer::kStepInto);
    Run(kSteps, "=memory");
    EXPECT_TRUE(stops.empty()) << "a chunk from memory never stops";
}

// Stop lines for a first stop at the breakpoint and the commands that follow.
TEST_F(LuaDebuggerServerTest, SteppingFollowsTheSavedFlags)
{
    const struct {
        const char* what;
        int32_t breakpoint;
        std::vector<uint32_t> commands;
        std::vector<int32_t> stops;
    } cases[] = {
        {"over the calls", 9, {8, 8, 8}, {9, 10, 11}},
        {"into inner and out, then run inside tail", 9, {9, 9, 9, 9}, {9, 2, 3, 10, 6, 11}},
        {"run inside the callee comes back at the caller's next line", 9, {9, 10}, {9, 2, 10}},
        {"into a tail call: both frames end at its return", 10, {9, 9, 9, 8}, {10, 6, 2, 3, 11}},
        {"run", 9, {10}, {9}},
    };
    for (const auto& c : cases) {
        stops.clear();
        // Replaces anything left over from the case before.
        commands.assign(c.commands.begin(), c.commands.end());
        Breakpoint(3, kUpperPath, c.breakpoint);
        Run(kSteps);
        Breakpoint(7, kUpperPath, c.breakpoint);
        EXPECT_THAT(stops, ElementsAreArray(c.stops)) << c.what;
        lua_getglobal(L, "done");
        EXPECT_EQ(lua_tonumber(L, -1), 1) << c.what;
        lua_pop(L, 1);
    }
}

// Covers each kind of value a reply can carry, including the limits of its buffer and names that
// lead nowhere.
TEST_F(LuaDebuggerServerTest, RepliesCarryTheValueByType)
{
    Run("t = {k = 'field'}\n"
        "big = string.rep('b', 5000)\n"
        "empty = ''\n"
        "n = 7\n"
        "u = io.stdout\n");
    const DebugValueRecord table = Ask(5, "t");
    EXPECT_EQ(table.type, 99) << "a table comes back as asked";
    const DebugValueRecord field = Ask(5, "t.k");
    EXPECT_EQ(field.type, CLuaDebuggerServer::kString);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.value), size_t(field.length)), "field");
    // The text has 5000 characters but the reply holds 4096, so the length is cut to that and the
    // last byte is still part of the string.
    const DebugValueRecord big = Ask(5, "big");
    EXPECT_EQ(big.length, 4096);
    EXPECT_EQ(big.value[4095], 'b');
    const DebugValueRecord empty = Ask(5, "empty");
    EXPECT_EQ(empty.type, CLuaDebuggerServer::kString);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(Ask(5, "missing").type, CLuaDebuggerServer::kNil);
    // Looking into a number must not raise a Lua error, so the answer is nil.
    EXPECT_EQ(Ask(5, "n.k").type, CLuaDebuggerServer::kNil) << "a field of a number";
    const DebugValueRecord userdata = Ask(5, "u");
    EXPECT_EQ(userdata.type, CLuaDebuggerServer::kUserdata);
    // The reply carries the size of a pointer, not that of the object behind it.
    EXPECT_EQ(userdata.length, int32_t(sizeof(void*)));
    const DebugValueRecord number = Ask(5, "n");
    EXPECT_EQ(number.type, CLuaDebuggerServer::kNumber);
    EXPECT_EQ(Number(number), 7.0f);
    // Each reply is followed by the acknowledgement carrying the same record.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.back().code, 1u);
    EXPECT_EQ(sent.back().data, sent[sent.size() - 2].data);
}

TEST_F(LuaDebuggerServerTest, AtAStopTheLocalsComeFirst)
{
    DebugValueRecord local{};
    atStop = [&] { local = Ask(5, "half"); };
    Breakpoint(3, kUpperPath, 3);
    Run("half = 'global'\n"
        "local function f()\n"
        "  local half = 1.5\n"
        "  return half\n"
        "end\n"
        "f()\n");
    ASSERT_THAT(stops, ElementsAre(3));
    EXPECT_EQ(local.type, CLuaDebuggerServer::kString) << "line 3 runs before the local exists";
    stops.clear();
    Breakpoint(7, kUpperPath, 3);
    Breakpoint(3, kUpperPath, 4);
    Run("local function f()\n"
        "  local other = 2\n"
        "  local half = 1.5\n"
        "  return half\n"
        "end\n"
        "f()\n");
    EXPECT_EQ(local.type, CLuaDebuggerServer::kNumber);
    EXPECT_EQ(local.length, 4);
    EXPECT_EQ(Number(local), 1.5f);
}

// The value is run as Lua text, so "5" comes back as the number 5 and not as a string.
TEST_F(LuaDebuggerServerTest, ASetRunsTheTextAndRepliesTheNewValue)
{
    const DebugValueRecord set = Ask(6, "x", "5");
    EXPECT_EQ(set.type, CLuaDebuggerServer::kNumber);
    EXPECT_EQ(Number(set), 5.0f);
    // Counts all messages, so a failed set must send neither a reply nor an acknowledgement.
    const size_t before = sent.size();
    Ask(6, "x", "(");  // not Lua
    EXPECT_EQ(sent.size(), before) << "a failing set answers nothing";
    Ask(6, "x", std::string(252, '1'));
    EXPECT_EQ(sent.size(), before) << "longer than the text may be";
    // 251 digits make a number near 1.1e250, which a Lua number can hold but a float cannot, so
    // the check looks at the type alone.
    EXPECT_EQ(Ask(6, "x", std::string(251, '1')).type, CLuaDebuggerServer::kNumber) << "the longest text";
}

TEST_F(LuaDebuggerServerTest, MalformedRequestsAreIgnored)
{
    DebugLineRecord line{};
    // Fills the whole field, which leaves no room for a terminator. Reading it as text would run
    // past its end.
    std::memset(line.file, 'A', sizeof line.file);
    line.line = 1;
    Deliver(3, &line, sizeof line);  // no terminator
    // One byte short of a record, so the size has to match exactly.
    Deliver(3, &line, sizeof line - 1);
    EXPECT_TRUE(server.GetBreakpoints().empty());
    DebugValueRecord value{};
    std::memset(value.name, 'n', sizeof value.name);
    // A request that is refused gets no answer at all, not even an acknowledgement.
    const size_t before = sent.size();
    Deliver(5, &value, sizeof value);
    Deliver(5, &value, 16);
    Deliver(4, &value, sizeof value);  // the client's code 4 is not a request
    EXPECT_EQ(sent.size(), before);
    // Another sender is not the client.
    Breakpoint(3, kUpperPath, 1);
    DebugLineRecord good{};
    std::strcpy(good.file, kUpperPath);
    server.OnCopyData({3, sizeof good, &good}, kClient + 1);
    EXPECT_EQ(server.GetBreakpoints().at(kUpperPath).at(1), 1);
}

TEST_F(LuaDebuggerServerTest, AClientThatGoesIsDroppedWithOneBox)
{
    // The loss shows its box at once. Running a file afterwards stays quiet, while an explicit
    // request shows the second box.
    Deliver(CLuaDebuggerServer::kLost);
    EXPECT_THAT(boxes, ElementsAre("Lua Debugger client connection lost."));
    EXPECT_FALSE(server.IsConnected());
    const size_t before = sent.size();
    Run("x = 1\n");
    EXPECT_EQ(sent.size(), before) << "no source once the client is gone";
    server.Request(3, 0, nullptr);
    EXPECT_THAT(boxes, ElementsAre("Lua Debugger client connection lost.", "no Lua Debugger client connection."));
}

TEST_F(LuaDebuggerServerTest, ASendThatFailsCountsAsAClientGone)
{
    // The hello is the first send, so a callback that answers false ends the connection before
    // Attach returns.
    server.Attach(L, kClient, [](uint32_t, const void*, uint32_t) { return false; });
    EXPECT_FALSE(server.IsConnected());
    EXPECT_THAT(boxes, ElementsAre("Lua Debugger client connection lost."));
}

TEST_F(LuaDebuggerServerTest, ASilentClientCostsTheAcknowledgementWait)
{
    uint64_t now = 0;
    // The clock moves with each reading and not with real time, so the wait ends after a fixed
    // number of looks. The function refers to the local now, which is why it is removed before the
    // test ends.
    Platform::SetTimeSource([&] { return now += 50'000'000; });  // 50 ms a reading
    // Set after the constructor, so the hello was still acknowledged.
    silent = true;
    const uint32_t start = Platform::TimeGetTime();
    server.Request(4, 1, "");
    const uint32_t spent = Platform::MillisecondsBetween(start, Platform::TimeGetTime());
    Platform::SetTimeSource(nullptr);
    // The wait must run its full length but stop soon after. The extra 200 ms allow four readings
    // beyond it. Silence alone does not drop the client.
    EXPECT_GT(spent, CLuaDebuggerServer::kAcknowledgeWait);
    EXPECT_LE(spent, CLuaDebuggerServer::kAcknowledgeWait + 200);
    EXPECT_TRUE(server.IsConnected());
}

TEST(LuaDebuggerConnectTest, RetryLooksAgainAndCancelGivesUp)
{
    // Points the search for a client at a folder that does not exist, so that a debugger running
    // on the same machine cannot be found.
    setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-folder", 1);
    std::vector<std::string> asked;
    // The text is stored before the count is read, so boxes one and two answer retry and the third
    // answers cancel. That gives three boxes, and shows that Connect looks again after each retry.
    Platform::SetMessageBoxAnswerer([&](const char* text, const char* caption, unsigned type) {
        asked.push_back(std::string(caption) + ": " + text);
        // The low four bits of a message box type hold its set of buttons. The other bits, such as
        // the icon, may be anything.
        EXPECT_EQ(type & 0xF, Platform::MB_RETRYCANCEL);
        return asked.size() < 3 ? Platform::IDRETRY : Platform::IDCANCEL;
    });
    lua_State* L = luaL_newstate();
    CLuaDebuggerServer server(nullptr);
    server.Connect(L);
    // The function captures the local list by reference, so it must not stay installed after the
    // test.
    Platform::SetMessageBoxAnswerer(nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    lua_close(L);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "Lua Debugger Server: Lua Debugger client cannot be found.");
    EXPECT_FALSE(server.IsConnected());
}

}  // namespace
