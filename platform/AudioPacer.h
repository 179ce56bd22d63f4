#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace Platform {

class CVirtualClock;

// Drives a device without sound hardware: tells its owner how many sample
// frames have elapsed. Under a virtual clock it follows that clock exactly;
// otherwise a thread reads the performance counter every few milliseconds.
// A counter reading that steps back counts as no time, and time counts on
// from that reading. On real time at most one short window of missed time is
// rendered, as a device drops the sound it could not play: a clock that
// jumps ahead (a machine that slept for hours, a test clock set far on) costs
// one window, and nothing waits for more.
class CAudioPacer {
public:
    using Elapsed = std::function<void(uint32_t frames)>;

    static constexpr uint32_t kCatchUpWindowMs = 250;

    CAudioPacer(uint32_t framesPerSecond, Elapsed elapsed);
    ~CAudioPacer();
    CAudioPacer(const CAudioPacer&) = delete;
    CAudioPacer& operator=(const CAudioPacer&) = delete;

    bool IsVirtual() const { return m_follower != 0; }

private:
    void CatchUp(uint64_t nowNanoseconds);

    const uint32_t m_rate;
    Elapsed m_elapsed;
    uint64_t m_lastNanoseconds = 0;
    uint64_t m_elapsedNanoseconds = 0;  // the clock's time since the start, steps back left out
    uint64_t m_framesDone = 0;
    CVirtualClock* m_clock = nullptr;
    uint32_t m_follower = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace Platform
