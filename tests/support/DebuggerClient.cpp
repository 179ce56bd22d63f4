/*
 * Plays the debugger's end of the debugger link: it listens on a Unix socket, accepts one peer and
 * answers its frames. A thread running Serve accepts and receives, Handle replies and records each
 * frame, and tests use Send and WaitFor from their own threads. m_lock guards the received frames,
 * the stop handler and the stop flag, while m_sendLock keeps frames from different threads from
 * mixing on the stream. Stop handlers run on threads of their own, which the destructor joins.
 */
#include "tests/support/DebuggerClient.h"

#include "script/LuaDebuggerServer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

CDebuggerClient::CDebuggerClient()
{
    const std::string folder = Platform::DebuggerLinkFolder();
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
    const std::string path = Platform::DebuggerLinkSocket();
    // A socket file left by an earlier run would make bind fail, so it is removed first.
    unlink(path.c_str());
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address starts zeroed and the copy leaves out the last byte, so the path is terminated even
    // when it has to be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // On failure no thread starts: no peer ever connects, Send does nothing and WaitFor runs into
    // its limit.
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 1) != 0)
        return;
    m_thread = std::thread([this] { Serve(); });
}

CDebuggerClient::~CDebuggerClient()
{
    {
        // The lock is released before the join, because Serve takes it to read the flag.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    // The serving thread is joined first because it adds to m_handlers. The peer is closed only
    // after the handlers end, since they may still send.
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& handler : m_handlers)
        handler.join();
    if (m_peer >= 0)
        close(m_peer);
    close(m_listener);
    unlink(Platform::DebuggerLinkSocket().c_str());
}

void CDebuggerClient::OnStop(StopHandler handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_onStop = std::move(handler);
}

void CDebuggerClient::Send(uint32_t code, const void* data, uint32_t size)
{
    const std::vector<uint8_t> bytes = Platform::EncodeDebuggerFrame(code, data, size);
    std::lock_guard<std::mutex> guard(m_sendLock);
    size_t sent = 0;
    while (m_peer >= 0 && sent < bytes.size()) {
        // send may take only part of the frame, so the loop goes on from there. MSG_NOSIGNAL turns
        // a closed peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t count = send(m_peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += size_t(count);
    }
}

// Returns the index of the first frame with this code at or after from, or -1 when the limit
// passes. A frame that is already there is found without waiting.
int CDebuggerClient::WaitFor(uint32_t code, size_t from, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> guard(m_lock);
    int found = -1;
    m_changed.wait_for(guard, limit, [&] {
        for (size_t i = from; i < m_received.size(); ++i)
            if (m_received[i].code == code)
                return (found = int(i)) >= 0;
        return false;
    });
    return found;
}

std::vector<CDebuggerClient::Frame> CDebuggerClient::Received()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

CDebuggerClient::Frame CDebuggerClient::Inspect(const std::string& name)
{
    auto request = std::make_unique<DebugValueRecord>();
    std::memset(request.get(), 0, sizeof *request);
    std::strncpy(request->name, name.c_str(), sizeof request->name - 1);
    // Counted before sending, so the reply cannot be missed and older values are not taken for it:
    // with 3 frames received, the search starts at index 3.
    const size_t before = Received().size();
    Send(CLuaDebuggerServer::kInspect, request.get(), sizeof *request);
    const int index = WaitFor(CLuaDebuggerServer::kSet, before);
    return index < 0 ? Frame{} : Received()[size_t(index)];
}

void CDebuggerClient::AddBreakpoint(const std::string& file, int32_t line)
{
    DebugLineRecord record{};
    std::strncpy(record.file, file.c_str(), sizeof record.file - 1);
    record.line = line;
    Send(CLuaDebuggerServer::kAddBreakpoint, &record, sizeof record);
}

void CDebuggerClient::Serve()
{
    Platform::CDebuggerFrameReader reader;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping)
                return;
        }
        const int peer = m_peer;
        pollfd watched{peer >= 0 ? peer : m_listener, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stopping again while the link is quiet.
        if (poll(&watched, 1, 20) <= 0)
            continue;
        // While there is no peer the listener is watched, so a readable socket means a waiting
        // connection. Afterwards only the peer is watched and no second one is accepted.
        if (m_peer < 0) {
            m_peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        uint8_t buffer[8192];
        const ssize_t count = recv(m_peer, buffer, sizeof buffer, 0);
        // Zero means the peer has closed the link. The thread ends, but the recorded frames stay
        // available.
        if (count <= 0)
            return;
        reader.Append(buffer, size_t(count));
        // One read may complete several frames or none, hence the loop and a reader that lives
        // across reads.
        while (std::optional<Platform::CDebuggerFrameReader::Frame> frame = reader.Next())
            Handle({frame->code, std::move(frame->data)});
    }
}

// The game waits for an acknowledgement of its hello, goodbye, source and
// value messages; a stop waits for the handler's command. The reply goes out
// before the frame is recorded: a test that has seen a frame and then sends
// knows its frame follows the reply on the stream.
void CDebuggerClient::Handle(const Frame& frame)
{
    StopHandler onStop;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied under the lock, so OnStop can replace the handler while this frame is being
        // handled.
        onStop = m_onStop;
    }
    switch (frame.code) {
    case CLuaDebuggerServer::kLost:
    case CLuaDebuggerServer::kAddBreakpoint:
    case CLuaDebuggerServer::kSource:
    case CLuaDebuggerServer::kSet:
        Send(CLuaDebuggerServer::kAcknowledge, nullptr, 0);
        break;
    // From the game this code reports a stop and carries a line record, whereas Inspect sends the
    // same code with a value record.
    case CLuaDebuggerServer::kInspect: {
        DebugLineRecord stop{};
        // A short frame leaves the rest of stop zero, a long one is cut, and the line below
        // ensures that the file name ends.
        std::memcpy(&stop, frame.data.data(), std::min(frame.data.size(), sizeof stop));
        stop.file[sizeof stop.file - 1] = 0;
        // The handler waits for replies this thread reads: it runs apart.
        if (onStop)
            m_handlers.emplace_back([this, onStop, file = std::string(stop.file), line = stop.line] {
                // The handler, file and line are captured by value, because the locals of Handle
                // are gone while this thread still runs.
                onStop(*this, file, line);
            });
        else
            Send(CLuaDebuggerServer::kRun, nullptr, 0);
        break;
    }
    default:
        break;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.push_back(frame);
    }
    // Wakes every waiter, since several may be waiting for different codes and each checks for its
    // own.
    m_changed.notify_all();
}
