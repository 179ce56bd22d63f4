/*
 * Turns performance-counter ticks into seconds. The frequency is read once, when the first GetTime
 * call builds the single instance, and later calls only multiply.
 */
#include "framework/Clock.h"

#include "framework/Exception.h"
#include "platform/Clock.h"

namespace {

// The program does not start without a clock.
[[maybe_unused]] const double g_firstReading = CClock::GetTime();

}  // namespace

CClock::CClock()
{
    uint64_t frequency = 0;
    if (!Platform::QueryPerformanceFrequency(frequency))
        throw Ondrel::CException("Win32 clock initialization failed.");
    m_frequency = double(frequency);
    // At 10,000,000 ticks a second, a count of 25,000,000 reads as 2.5 seconds.
    m_reciprocal = 1.0 / m_frequency;
}

const CClock& CClock::Instance()
{
    static const CClock clock;
    return clock;
}

double CClock::GetTime()
{
    return double(Platform::QueryPerformanceCounter()) * Instance().m_reciprocal;
}
