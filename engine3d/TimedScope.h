#pragma once
#include "framework/Clock.h"
#include "framework/Timer.h"

// Adds the seconds of a scope to one timer; a clock stepping back adds
// nothing.
class CTimedScope {
public:
    explicit CTimedScope(CTimer& timer) : m_timer(timer) { m_timer.start = CClock::GetTime(); }
    ~CTimedScope()
    {
        const double elapsed = CClock::GetTime() - m_timer.start;
        m_timer.elapsed += elapsed > 0.0 ? elapsed : 0.0;
    }
    CTimedScope(const CTimedScope&) = delete;
    CTimedScope& operator=(const CTimedScope&) = delete;

private:
    CTimer& m_timer;
};
