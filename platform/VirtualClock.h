#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace Platform {

// Time that moves only when told: while one is installed, the performance
// counter and the millisecond timer read it, new multimedia timers and null
// audio devices follow it. Advance moves it forward, running every timer tick
// due on the way at its own time, in order, and letting each follower (a null
// audio device mixes its sound) catch up before each tick and at the end.
// One at a time; install it before starting anything that reads the clock.
class CVirtualClock {
public:
    explicit CVirtualClock(uint64_t startNanoseconds = 1'000'000'000);
    ~CVirtualClock();
    CVirtualClock(const CVirtualClock&) = delete;
    CVirtualClock& operator=(const CVirtualClock&) = delete;

    void Advance(uint32_t milliseconds);
    void AdvanceNanoseconds(uint64_t nanoseconds);
    uint64_t Now() const { return m_now.load(); }

    // The clock in use, or null.
    static CVirtualClock* Installed();

    using Follower = std::function<void(uint64_t nowNanoseconds)>;
    uint32_t AddFollower(Follower follower);
    void RemoveFollower(uint32_t id);

private:
    static void MoveTo(uint64_t nanoseconds, void* self);

    std::atomic<uint64_t> m_now;
    std::recursive_mutex m_followersLock;
    std::map<uint32_t, Follower> m_followers;
    uint32_t m_nextFollower = 1;
};

}  // namespace Platform
