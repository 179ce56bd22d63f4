#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform {

// A wait without a time limit.
constexpr uint32_t kInfinite = 0xFFFFFFFF;

// A Win32-style event. An auto-reset event lets one waiter through per signal
// and clears itself; a wait with a zero timeout still consumes the signal. A
// manual-reset event stays signalled until Reset.
class CEvent {
public:
    CEvent(bool manualReset, bool initialState);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (kInfinite: no limit).
    bool Wait(uint32_t timeoutMs);
    bool IsManualReset() const { return m_manualReset; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};

}  // namespace Platform
