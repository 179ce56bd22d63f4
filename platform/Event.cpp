#include "platform/Event.h"

#include <chrono>

namespace Platform {

CEvent::CEvent(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signalled(initialState) {}

void CEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = true;
    }
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = false;
}

bool CEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    const auto signalled = [this] { return m_signalled; };
    // A zero timeout only tests the state: no trip through the clock and the
    // thread library for an answer that is already known.
    if (timeoutMs == 0) {
        if (!m_signalled)
            return false;
    } else if (timeoutMs == kInfinite) {
        m_changed.wait(guard, signalled);
    } else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), signalled)) {
        return false;
    }
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

}  // namespace Platform
