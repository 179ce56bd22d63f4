#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Event.h"

namespace Platform {

// A thread with an exit code, joined by its owner. Destroying a running
// thread waits for it.
class CThread {
public:
    using Body = std::function<uint32_t()>;

    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False when a thread is already running here or the system refused one.
    bool Start(Body body);
    // True when the thread has ended within timeoutMs; it is joined then.
    bool Join(uint32_t timeoutMs = kInfinite);
    bool IsRunning() const { return m_thread.joinable() && !m_ended.load(); }
    bool IsStarted() const { return m_thread.joinable(); }
    // The body's answer once the thread has ended; 259 (still active) before.
    uint32_t GetExitCode() const { return m_ended.load() ? m_exitCode.load() : kStillActive; }
    std::thread::id GetId() const { return m_thread.get_id(); }

    static constexpr uint32_t kStillActive = 259;

private:
    std::thread m_thread;
    CEvent m_done{true, false};
    std::atomic<bool> m_ended{false};
    std::atomic<uint32_t> m_exitCode{0};
};

}  // namespace Platform
