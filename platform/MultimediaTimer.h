#pragma once
#include <cstdint>

namespace Platform {

// Multimedia timers: one timer thread runs every timer's callback in turn,
// periodic ones on a fixed schedule. While a virtual clock is installed new
// timers follow it instead: CVirtualClock::Advance runs their ticks.
constexpr uint32_t TIME_ONESHOT = 0;
constexpr uint32_t TIME_PERIODIC = 1;
constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;

using TimerProc = void (*)(uint32_t timerId, uintptr_t user);

// Returns the timer's id, or 0 when delayMs is 0 or the callback is missing.
uint32_t TimeSetEvent(uint32_t delayMs, uint32_t resolutionMs, TimerProc proc, uintptr_t user, uint32_t flags);

// Stops a timer. Called inside that timer's own callback it returns at once;
// from any other thread it waits until a callback of that timer in flight has
// returned, so nothing runs for the timer once this returns.
uint32_t TimeKillEvent(uint32_t timerId);

// Runs the ticks of the virtual timers due up to targetNs, in order of due
// time. advanceTo(t, context) is called before each tick with the tick's time
// and at the end with targetNs. Used by the virtual clock.
void RunVirtualTimers(uint64_t targetNs, void (*advanceTo)(uint64_t nowNs, void* context), void* context);

}  // namespace Platform
