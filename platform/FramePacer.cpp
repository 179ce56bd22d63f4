#include "platform/FramePacer.h"

#include <algorithm>

namespace Platform {

FramePacer::FramePacer(int refreshHz)
    : m_period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          1.0 / (refreshHz > 0 ? refreshHz : 60))))
{
}

FramePacer::Clock::duration FramePacer::AfterSwap(Clock::time_point now)
{
    if (!m_pacing) {
        // Frames that come on average faster than half a refresh apart show
        // that the swap did not wait.
        if (!m_started) {
            m_started = true;
            m_probeStart = now;
            return {};
        }
        if (++m_probed < kProbeFrames)
            return {};
        const bool tooFast = now - m_probeStart < m_period * kProbeFrames / 2;
        m_probeStart = now;
        m_probed = 0;
        if (!tooFast)
            return {};
        m_pacing = true;
        m_deadline = now;
    }
    // A late frame starts the count again rather than hurrying the next ones.
    m_deadline = std::max(m_deadline + m_period, now);
    return m_deadline - now;
}

}  // namespace Platform
