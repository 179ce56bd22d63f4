/*
 * Runs cooperative tasks from one list kept sorted by next time. RunPass fixes the time of the
 * pass, then NextDue and RunTask alternate until nothing is due; RunTask calls the start, step or
 * end callback and reinserts a task that goes on. Callbacks may queue or remove tasks meanwhile,
 * so each search begins anew at the head.
 */
#include "framework/TaskList.h"

#include "framework/Clock.h"

#include <algorithm>

CTaskList& CTaskList::Instance()
{
    static CTaskList* list = new CTaskList;
    return *list;
}

bool CTaskList::GoesBefore(const CTask& queued, const CTask& task)
{
    return queued.m_nextTime < task.m_nextTime ||
           (queued.m_nextTime == task.m_nextTime && queued.m_priority >= task.m_priority);
}

void CTaskList::Insert(CTask& task)
{
    Position from = m_tasks.begin();
    if (task.m_queued) {
        // A queued task moves only backwards, keeping its place among equals;
        // one now due before the task ahead of it is searched from the head,
        // so the list stays sorted and no task is starved behind it.
        from = m_tasks.erase(task.m_position);
        task.m_queued = false;
        if (from != m_tasks.begin() && task.m_nextTime < (*std::prev(from))->m_nextTime)
            from = m_tasks.begin();
    }
    InsertFrom(from, task);
}

void CTaskList::InsertFrom(Position from, CTask& task)
{
    while (from != m_tasks.end() && GoesBefore(**from, task))
        ++from;
    task.m_position = m_tasks.insert(from, &task);
    task.m_queued = true;
}

void CTaskList::Remove(CTask& task)
{
    if (!task.m_queued)
        return;
    m_tasks.erase(task.m_position);
    task.m_queued = false;
    // A task queued again later then gets its start callback once more.
    task.m_started = false;
}

CTask* CTaskList::NextDue() const
{
    for (CTask* task : m_tasks) {
        // The comparison is strict: a step with interval 0 sets the next time to the pass's own
        // time, so the task waits for the next pass and RunPass can end.
        if (!(m_time > task->m_nextTime))
            return nullptr;
        if (task->m_groupMask & m_enabledGroups)
            return task;
    }
    return nullptr;
}

void CTaskList::RunTask(CTask& task)
{
    if (!task.m_started) {
        task.m_started = true;
        if (task.m_onStart)
            task.m_onStart(task);
        task.m_lastRunTime = m_time;
        if (!task.m_queued)
            return;
    }
    if (m_time >= task.m_endTime) {
        Remove(task);
        if (task.m_onEnd)
            task.m_onEnd(task);
        task.m_lastRunTime = m_time;
        return;
    }
    task.m_nextTime = m_time;
    if (task.m_onStep)
        task.m_onStep(task);
    // A step that took its own task off the list must not have Insert queue it again.
    if (!task.m_queued)
        return;
    task.m_lastRunTime = task.m_nextTime;
    // At time 10 with interval 4 and end time 12 the next time is 12, so the end is not put off to
    // 14.
    task.m_nextTime = std::min(m_time + task.m_interval, task.m_endTime);
    Insert(task);
}

void CTaskList::RunPass()
{
    m_time = CClock::GetTime() - m_timeBase.start + m_timeBase.offset;
    while (CTask* task = NextDue())
        RunTask(*task);
}

void CTaskList::Run()
{
    if (m_running)
        return;
    m_running = true;
    m_timeBase.start = CClock::GetTime();
    while (!m_tasks.empty())
        RunPass();
}
