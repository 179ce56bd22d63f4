#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform {

// A Win32-style counting semaphore: each wait takes one count; a release
// that would pass the maximum fails and changes nothing.
class CSemaphore {
public:
    CSemaphore(int32_t initialCount, int32_t maximumCount);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // previousCount (optional) receives the count before the release.
    bool Release(int32_t count = 1, int32_t* previousCount = nullptr);
    // True when a count was taken within timeoutMs (kInfinite: no limit).
    bool Wait(uint32_t timeoutMs);
    int32_t GetCount();

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    int32_t m_count;
    const int32_t m_maximum;
};

}  // namespace Platform
