#pragma once
// A script debugger client for tests: it listens on the debugger link's
// socket (its folder made private), acknowledges what the game asks it to,
// and on each stop runs the test's handler on its own thread.
#include "platform/DebuggerLink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDebuggerClient {
public:
    struct Frame {
        uint32_t code = 0;
        std::vector<uint8_t> data;
    };
    // Called on the client's thread with the stopped file and line; it sends
    // what it wants (Send) and ends with a step or run command.
    using StopHandler = std::function<void(CDebuggerClient& client, const std::string& file, int32_t line)>;

    // Listens at the link's socket for the environment as it is now.
    CDebuggerClient();
    ~CDebuggerClient();
    CDebuggerClient(const CDebuggerClient&) = delete;
    CDebuggerClient& operator=(const CDebuggerClient&) = delete;

    void OnStop(StopHandler handler);
    void Send(uint32_t code, const void* data, uint32_t size);
    // Waits for a frame of the code after the first `from` frames received;
    // its index, or -1 after the time.
    int WaitFor(uint32_t code, size_t from = 0, std::chrono::milliseconds limit = std::chrono::seconds(30));
    std::vector<Frame> Received();
    // Sends an inspect request for name and waits for the value reply.
    Frame Inspect(const std::string& name);
    void AddBreakpoint(const std::string& file, int32_t line);

private:
    void Serve();
    void Handle(const Frame& frame);

    int m_listener = -1;
    std::atomic<int> m_peer{-1};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Frame> m_received;
    StopHandler m_onStop;
    bool m_stopping = false;
    std::thread m_thread;
    // Stop handlers, joined when the client goes.
    std::vector<std::thread> m_handlers;
    std::mutex m_sendLock;
};
