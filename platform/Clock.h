#pragma once
#include <cstdint>
#include <functional>

namespace Platform {

// The performance counter: counts since an arbitrary origin, and how many
// counts make a second. The frequency query fails only when the system has no
// monotonic clock.
bool QueryPerformanceFrequency(uint64_t& countsPerSecond);
uint64_t QueryPerformanceCounter();

// The system's millisecond timer. It wraps around at 2^32 (about 49.7 days):
// measure with MillisecondsBetween, never by comparing two readings.
uint32_t TimeGetTime();
inline uint32_t MillisecondsBetween(uint32_t earlier, uint32_t later) { return later - earlier; }

// Blocks the calling thread. Returns at once while a test clock is installed.
void Sleep(uint32_t milliseconds);

// Tests drive time by hand: while a source is installed, the counter and the
// timer read its nanoseconds instead of the monotonic clock. An empty source
// puts the real clock back.
using TimeSource = std::function<uint64_t()>;
void SetTimeSource(TimeSource nanoseconds);

}  // namespace Platform
