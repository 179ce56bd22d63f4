/*
 * Runs timer callbacks from one table shared by two time sources. A timer added while a virtual
 * clock is installed is marked virtual and fires from RunVirtual, on the calling thread; the
 * others fire on a worker thread started with the first of them. Both paths pick the earliest
 * timer of their kind and hand it to Fire, which releases the lock around the callback. One mutex
 * guards the table, the ids and the in-flight fields that Kill waits on.
 */
#include "platform/MultimediaTimer.h"

#include "platform/VirtualClock.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;

uint64_t SteadyNanoseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

struct Timer {
    TimerProc proc = nullptr;
    uintptr_t user = 0;
    uint64_t periodNs = 0;
    // Due times of the two kinds come from different clocks, so they are compared only within one
    // kind, as Earliest does.
    uint64_t due = 0;  // steady or virtual nanoseconds
    bool periodic = false;
    bool isVirtual = false;
};

class CTimerService {
public:
    uint32_t Add(uint32_t delayMs, TimerProc proc, uintptr_t user, uint32_t flags)
    {
        Timer timer;
        timer.proc = proc;
        timer.user = user;
        timer.periodNs = uint64_t(delayMs) * kNanosecondsPerMillisecond;
        timer.periodic = (flags & TIME_PERIODIC) != 0;
        CVirtualClock* clock = CVirtualClock::Installed();
        timer.isVirtual = clock != nullptr;
        timer.due = (clock ? clock->Now() : SteadyNanoseconds()) + timer.periodNs;
        std::lock_guard<std::mutex> guard(m_lock);
        // The new thread blocks on m_lock until Add returns, so it first sees the table with this
        // timer in it.
        if (!timer.isVirtual && !m_worker.joinable())
            m_worker = std::thread([this] { Work(); });
        const uint32_t id = m_nextId++;
        // Id 0 is skipped when the counter wraps: TimeSetEvent returns it for failure and
        // m_inFlight uses it for no callback.
        if (m_nextId == 0)
            m_nextId = 1;
        m_timers.emplace(id, timer);
        // The worker may be asleep until a later due time, or have nothing to wait for, and must
        // look again.
        m_wake.notify_all();
        return id;
    }

    uint32_t Kill(uint32_t id)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        const bool known = m_timers.erase(id) != 0;
        // A callback killing its own timer would wait for itself, hence the thread check. Other
        // threads wait even when the erase found nothing, because a one-shot timer leaves the
        // table before its callback runs; such a kill still answers TIMERR_NOCANDO.
        if (m_inFlight == id && m_inFlightThread != std::this_thread::get_id())
            m_callbackDone.wait(guard, [&] { return m_inFlight != id; });
        m_wake.notify_all();
        return known ? TIMERR_NOERROR : TIMERR_NOCANDO;
    }

    // Steps the clock from tick to tick instead of jumping to the target. A 10 ms periodic timer
    // first due at 10 ms, run to 35 ms, gives advanceTo 10, 20 and 30 with a tick after each, then
    // advanceTo 35.
    void RunVirtual(uint64_t targetNs, void (*advanceTo)(uint64_t, void*), void* context)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            auto next = Earliest(true);
            if (next == m_timers.end() || next->second.due > targetNs)
                break;
            const uint64_t due = next->second.due;
            // The mutex is not recursive, so it is released here to let advanceTo add or kill
            // timers.
            guard.unlock();
            advanceTo(due, context);
            guard.lock();
            next = Earliest(true);  // the advance may have changed the timers
            // If the expected timer was killed meanwhile, a later one is left for the next round,
            // which advances to its own time first.
            if (next != m_timers.end() && next->second.due <= due)
                Fire(guard, next, due);
        }
        guard.unlock();
        advanceTo(targetNs, context);
    }

private:
    using Iterator = std::map<uint32_t, Timer>::iterator;

    // Earliest due timer of the kind; ties go to the older timer.
    Iterator Earliest(bool isVirtual)
    {
        Iterator best = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.isVirtual == isVirtual && (best == m_timers.end() || it->second.due < best->second.due))
                best = it;
        return best;
    }

    // Runs one callback with the lock released; the timer is rescheduled
    // first so a kill inside the callback removes it for good.
    void Fire(std::unique_lock<std::mutex>& guard, Iterator it, uint64_t now)
    {
        const uint32_t id = it->first;
        // A copy, because the entry may be gone by the time the callback runs: erased below, or
        // killed while the lock is released.
        const Timer timer = it->second;
        if (timer.periodic) {
            // Missed ticks are skipped but the schedule keeps its phase. With period 10, due 100
            // and now 137, 110 is already past, so the next due time is 137 + 10 - 7 = 140. The
            // modulo needs a nonzero period, which TimeSetEvent ensures by refusing a zero delay.
            uint64_t due = timer.due + timer.periodNs;
            if (due <= now)  // fell behind: no burst of late ticks
                due = now + timer.periodNs - (now - timer.due) % timer.periodNs;
            it->second.due = due;
        } else {
            m_timers.erase(it);
        }
        // Set before the lock is released, so a Kill on another thread cannot miss the callback
        // about to start.
        m_inFlight = id;
        m_inFlightThread = std::this_thread::get_id();
        guard.unlock();
        timer.proc(id, timer.user);
        guard.lock();
        m_inFlight = 0;
        m_inFlightThread = std::thread::id();
        m_callbackDone.notify_all();
    }

    void Work()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            auto next = Earliest(false);
            if (next == m_timers.end()) {
                m_wake.wait(guard);
                continue;
            }
            const uint64_t now = SteadyNanoseconds();
            if (next->second.due > now) {
                // A wake may come early, from a change to the table or for no reason, so the loop
                // picks the earliest timer and reads the time again.
                m_wake.wait_for(guard, std::chrono::nanoseconds(next->second.due - now));
                continue;
            }
            Fire(guard, next, now);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_callbackDone;
    std::map<uint32_t, Timer> m_timers;
    uint32_t m_nextId = 1;
    uint32_t m_inFlight = 0;
    std::thread::id m_inFlightThread;
    std::thread m_worker;
};

// Never destroyed: objects with static lifetime made before the service's
// first use (the game's sound manager) kill their timers when they are
// destroyed, after a static service would be gone.
CTimerService& Service()
{
    static CTimerService* service = new CTimerService;
    return *service;
}

}  // namespace

uint32_t TimeSetEvent(uint32_t delayMs, uint32_t resolutionMs, TimerProc proc, uintptr_t user, uint32_t flags)
{
    if (delayMs == 0 || !proc)
        return 0;
    return Service().Add(delayMs, proc, user, flags);
}

uint32_t TimeKillEvent(uint32_t timerId)
{
    return Service().Kill(timerId);
}

void RunVirtualTimers(uint64_t targetNs, void (*advanceTo)(uint64_t, void*), void* context)
{
    Service().RunVirtual(targetNs, advanceTo, context);
}

}  // namespace Platform
