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
// A counter reading that steps back counts as no time.
class CAudioPacer {
public:
    using Elapsed = std::function<void(uint32_t frames)>;

    CAudioPacer(uint32_t framesPerSecond, Elapsed elapsed);
    ~CAudioPacer();
    CAudioPacer(const CAudioPacer&) = delete;
    CAudioPacer& operator=(const CAudioPacer&) = delete;

    bool IsVirtual() const { return m_follower != 0; }

private:
    void CatchUp(uint64_t nowNanoseconds);

    const uint32_t m_rate;
    Elapsed m_elapsed;
    uint64_t m_startNanoseconds = 0;
    uint64_t m_lastNanoseconds = 0;
    uint64_t m_framesDone = 0;
    CVirtualClock* m_clock = nullptr;
    uint32_t m_follower = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace Platform
