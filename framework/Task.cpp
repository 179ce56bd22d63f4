/*
 * Manages a task's timing and its place in the shared CTaskList; copies of a queued task are
 * queued too, and destruction removes the task.
 */
#include "framework/Task.h"

#include "framework/TaskList.h"

CTask::CTask(const CTask& other)
{
    CopySettings(other);
    if (other.m_queued)
        CTaskList::Instance().Insert(*this);
}

CTask& CTask::operator=(const CTask& other)
{
    if (this == &other)
        return *this;
    Stop();
    CopySettings(other);
    if (other.m_queued)
        CTaskList::Instance().Insert(*this);
    return *this;
}

CTask::~CTask() { Stop(); }

// m_queued is left out because list membership belongs to each object. m_started is copied, so a
// copy of a started task counts as started.
void CTask::CopySettings(const CTask& other)
{
    m_endTime = other.m_endTime;
    m_nextTime = other.m_nextTime;
    m_lastRunTime = other.m_lastRunTime;
    m_duration = other.m_duration;
    m_interval = other.m_interval;
    m_onStart = other.m_onStart;
    m_onStep = other.m_onStep;
    m_onEnd = other.m_onEnd;
    m_started = other.m_started;
    m_groupMask = other.m_groupMask;
    m_priority = other.m_priority;
}

void CTask::StartAfter(double delay)
{
    CTaskList& list = CTaskList::Instance();
    m_started = false;
    m_nextTime = list.GetTime() + delay;
    // At time 10, a delay of 2 and a duration of 5 give 12 and 17; kNever is kept unchanged.
    m_endTime = m_duration == kNever ? kNever : m_nextTime + m_duration;
    list.Insert(*this);
}

void CTask::Stop() { CTaskList::Instance().Remove(*this); }

void CTask::Delay(double delta)
{
    m_nextTime += delta;
    m_endTime = m_duration == kNever ? kNever : m_endTime + delta;
    if (m_queued)
        CTaskList::Instance().Insert(*this);
}
