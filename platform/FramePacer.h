#pragma once
#include <chrono>
#include <cstddef>

namespace Platform {

// Holds presented frames to the display's refresh rate where swapping the
// buffers does not wait for the display (no vertical sync from the driver, a
// virtual display): there the game would otherwise draw a still picture as
// fast as the processor allows. Where swapping waits, frames already come one
// refresh apart and the pacer never holds them.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // refreshHz 0 (unknown) counts as 60.
    explicit FramePacer(int refreshHz);

    // The swap cannot wait for the display at all: pace from the first frame.
    void SetSwapCannotWait() { m_pacing = true; }
    bool IsPacing() const { return m_pacing; }
    Clock::duration Period() const { return m_period; }

    // After each swap, at now: how long to wait before the next frame starts.
    Clock::duration AfterSwap(Clock::time_point now);

private:
    static constexpr size_t kProbeFrames = 30;

    Clock::duration m_period;
    bool m_pacing = false;
    bool m_started = false;
    Clock::time_point m_probeStart;
    size_t m_probed = 0;
    Clock::time_point m_deadline;
};

}  // namespace Platform
