#pragma once
#include "framework/Task.h"
#include "framework/Timer.h"

#include <cstddef>
#include <list>

// The one list of tasks, ordered by next time; among equal times a higher
// priority first, then the task queued earlier. Its passes are the main loop.
class CTaskList {
public:
    // Created on first use and never destroyed, so that static tasks can be
    // started and stopped during static initialisation and at exit.
    static CTaskList& Instance();

    // Queues task, or moves it when it is queued already.
    void Insert(CTask& task);
    // Unlinks a queued task.
    void Remove(CTask& task);

    // Runs every task whose next time the clock has passed.
    void RunPass();
    // Repeats passes until no task is left. A nested call returns at once.
    void Run();

    // The time of the current or last pass; 0 before the first.
    double GetTime() const { return m_time; }
    CTimer& GetTimeBase() { return m_timeBase; }
    size_t GetCount() const { return m_tasks.size(); }

private:
    CTaskList() = default;
    using Position = std::list<CTask*>::iterator;
    static bool GoesBefore(const CTask& queued, const CTask& task);
    void InsertFrom(Position from, CTask& task);
    CTask* NextDue() const;
    void RunTask(CTask& task);

    std::list<CTask*> m_tasks;
    double m_time = 0.0;
    CTimer m_timeBase;
    bool m_running = false;
    uint32_t m_enabledGroups = 0xFFFFFFFFu;
};
