/*
 * Guards a count with a mutex and wakes waiters through a condition variable: Release adds counts
 * under the lock and notifies after leaving it, and Wait sleeps until the count is positive, then
 * takes one.
 */
#include "platform/Semaphore.h"

#include "platform/Event.h"

#include <chrono>

namespace Platform {

CSemaphore::CSemaphore(int32_t initialCount, int32_t maximumCount)
    : m_count(initialCount < 0 ? 0 : initialCount), m_maximum(maximumCount < 1 ? 1 : maximumCount)
{
    if (m_count > m_maximum)
        m_count = m_maximum;
}

bool CSemaphore::Release(int32_t count, int32_t* previousCount)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Subtracting avoids the overflow that m_count + count could hit. At 3 of 5, a release of
        // 3 fails because 3 > 2.
        if (count < 1 || count > m_maximum - m_count)
            return false;
        if (previousCount)
            *previousCount = m_count;
        m_count += count;
    }
    if (count == 1)
        m_released.notify_one();
    else
        m_released.notify_all();
    return true;
}

bool CSemaphore::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    const auto available = [this] { return m_count > 0; };
    if (timeoutMs == kInfinite)
        m_released.wait(guard, available);
    else if (!m_released.wait_for(guard, std::chrono::milliseconds(timeoutMs), available))
        return false;
    --m_count;
    return true;
}

int32_t CSemaphore::GetCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

}  // namespace Platform
