#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <list>

class CTask;
using CTaskCallback = std::function<void(CTask&)>;

// A task of the cooperative scheduler (CTaskList). Times are seconds on the
// scheduler's axis. A task is idle until started, queued until it ends or is
// stopped; its callbacks run on the main thread from CTaskList::RunPass.
class CTask {
public:
    static constexpr double kNever = std::numeric_limits<double>::max();

    CTask() = default;
    CTask(const CTask& other);
    CTask& operator=(const CTask& other);
    ~CTask();

    void Start() { StartAfter(0.0); }
    void StartAfter(double delay);
    void Stop();
    void Delay(double delta);

    // Callbacks are copied in; an empty one does nothing.
    void SetStartCallback(CTaskCallback callback) { m_onStart = std::move(callback); }
    void SetStepCallback(CTaskCallback callback) { m_onStep = std::move(callback); }
    void SetEndCallback(CTaskCallback callback) { m_onEnd = std::move(callback); }

    // kNever: the task runs until stopped.
    void SetDuration(double seconds) { m_duration = seconds; }
    // 0: a step in every pass.
    void SetInterval(double seconds) { m_interval = seconds; }
    // Breaks ties between equal next times: higher first.
    void SetPriority(int32_t priority) { m_priority = priority; }
    void SetGroupMask(uint32_t mask) { m_groupMask = mask; }

    double GetEndTime() const { return m_endTime; }
    double GetNextTime() const { return m_nextTime; }
    double GetLastRunTime() const { return m_lastRunTime; }
    double GetDuration() const { return m_duration; }
    double GetInterval() const { return m_interval; }
    int32_t GetPriority() const { return m_priority; }
    uint32_t GetGroupMask() const { return m_groupMask; }
    bool IsQueued() const { return m_queued; }
    bool IsStarted() const { return m_started; }

private:
    friend class CTaskList;
    void CopySettings(const CTask& other);

    double m_endTime = kNever;
    double m_nextTime = 0.0;
    double m_lastRunTime = 0.0;
    double m_duration = kNever;
    double m_interval = 0.0;
    std::list<CTask*>::iterator m_position;
    CTaskCallback m_onStart;
    CTaskCallback m_onStep;
    CTaskCallback m_onEnd;
    bool m_queued = false;
    bool m_started = false;
    uint32_t m_groupMask = 0xFFFFFFFFu;
    int32_t m_priority = 0;
};
