/*
 * Supplies time in nanoseconds, either from the monotonic clock or from a replaceable source, with
 * the millisecond timer derived from the counter so both follow the same source.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace Platform {
namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

TimeSource& InstalledSource()
{
    static TimeSource source;
    return source;
}

}  // namespace

bool QueryPerformanceFrequency(uint64_t& countsPerSecond)
{
    // The resolution itself is discarded: the call only proves the clock exists, since the counter
    // is always scaled to nanoseconds.
    timespec resolution{};
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return false;
    countsPerSecond = kNanosecondsPerSecond;
    return true;
}

uint64_t QueryPerformanceCounter()
{
    if (const TimeSource& source = InstalledSource())
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * kNanosecondsPerSecond + uint64_t(now.tv_nsec);
}

uint32_t TimeGetTime()
{
    // The cast drops the high bits, which gives the wrap: 4294967297 ms reads as 1.
    return uint32_t(QueryPerformanceCounter() / 1000000);
}

void Sleep(uint32_t milliseconds)
{
    if (InstalledSource())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTimeSource(TimeSource nanoseconds)
{
    InstalledSource() = std::move(nanoseconds);
}

}  // namespace Platform
