/*
 * Turns clock time into sample frames and hands them to the owner's callback in steps. Time comes
 * either from a follower on the installed virtual clock or from a thread that polls the
 * performance counter. Both feed CatchUp, which keeps the running totals. The source is chosen
 * once, in the constructor, and decides how the destructor winds down.
 */
#include "platform/AudioPacer.h"

#include "platform/Clock.h"
#include "platform/VirtualClock.h"

#include <chrono>

namespace Platform {
namespace {

constexpr uint32_t kRealPeriodMs = 5;

}  // namespace

CAudioPacer::CAudioPacer(uint32_t framesPerSecond, Elapsed elapsed)
    : m_rate(framesPerSecond), m_elapsed(std::move(elapsed))
{
    if (CVirtualClock* clock = CVirtualClock::Installed()) {
        m_clock = clock;
        // Read before the follower is added, so the first callback measures from here.
        m_lastNanoseconds = clock->Now();
        m_follower = clock->AddFollower([this](uint64_t now) { CatchUp(now); });
        return;
    }
    m_lastNanoseconds = QueryPerformanceCounter();
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRealPeriodMs));
            CatchUp(QueryPerformanceCounter());
        }
    });
}

CAudioPacer::~CAudioPacer()
{
    if (m_follower != 0) {
        // The stored pointer is used only while that clock is still the installed one.
        if (CVirtualClock::Installed() == m_clock)
            m_clock->RemoveFollower(m_follower);
        return;
    }
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CAudioPacer::CatchUp(uint64_t now)
{
    // A clock that stepped back counts as no time; time counts on from its
    // new reading.
    if (now <= m_lastNanoseconds) {
        m_lastNanoseconds = now;
        return;
    }
    m_elapsedNanoseconds += now - m_lastNanoseconds;
    m_lastNanoseconds = now;
    const uint64_t elapsed = m_elapsedNanoseconds;
    // Whole seconds are split off so the product cannot overflow on long runs. At 44100, 1.5 s
    // gives 44100 + 500000000 * 44100 / 1000000000 = 66150.
    const uint64_t target = elapsed / 1'000'000'000 * m_rate + elapsed % 1'000'000'000 * m_rate / 1'000'000'000;
    const uint64_t window = uint64_t(m_rate) * kCatchUpWindowMs / 1000;
    if (!IsVirtual() && target - m_framesDone > window)
        m_framesDone = target - window;  // what came before the window is dropped
    // The stop flag is tested between steps, so the destructor's join waits for one callback at
    // most.
    while (m_framesDone < target && !m_stop.load()) {
        const uint64_t frames = target - m_framesDone;
        const uint32_t step = frames > 0x100000 ? 0x100000 : uint32_t(frames);
        m_elapsed(step);
        m_framesDone += step;
    }
}

}  // namespace Platform
