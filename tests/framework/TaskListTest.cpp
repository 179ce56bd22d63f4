#include "framework/Clock.h"
#include "framework/TaskList.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scheduler on a clock that moves only when told.
class TaskListTest : public ::testing::Test {
protected:
    TaskListTest()
    {
        Platform::SetTimeSource([this] { return m_nanoseconds += m_advancePerReading; });
        m_list.GetTimeBase().Reset();
        m_list.RunPass();  // scheduler time back to 0
    }
    ~TaskListTest() override { Platform::SetTimeSource({}); }

    void AdvanceTo(double seconds) { m_nanoseconds = uint64_t(seconds * 1e9); }
    void PassAt(double seconds)
    {
        AdvanceTo(seconds);
        m_list.RunPass();
    }
    // A task that records its callbacks as "<name>:start", ":step", ":end".
    void Record(CTask& task, const std::string& name)
    {
        task.SetStartCallback([this, name](CTask&) { m_log.push_back(name + ":start"); });
        task.SetStepCallback([this, name](CTask&) { m_log.push_back(name + ":step"); });
        task.SetEndCallback([this, name](CTask&) { m_log.push_back(name + ":end"); });
    }

    CTaskList& m_list = CTaskList::Instance();
    std::vector<std::string> m_log;
    uint64_t m_nanoseconds = 0;
    uint64_t m_advancePerReading = 0;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(TaskListTest, EqualTimesRunByPriorityThenQueueOrder)
{
    PassAt(1.0);
    CTask a, b, c;
    Record(a, "a");
    Record(b, "b");
    Record(c, "c");
    c.SetPriority(5);
    a.Start();
    b.Start();
    c.Start();
    PassAt(1.5);
    EXPECT_EQ(m_log, (Log{"c:start", "c:step", "a:start", "a:step", "b:start", "b:step"}));
}

TEST_F(TaskListTest, OrderByDueTimeAndNothingBeforeItIsDue)
{
    PassAt(1.0);
    CTask late, early;
    Record(late, "late");
    Record(early, "early");
    late.StartAfter(2.0);
    early.StartAfter(1.0);
    PassAt(2.0);  // due at 2.0 is not strictly passed
    EXPECT_TRUE(m_log.empty());
    PassAt(3.5);
    EXPECT_EQ(m_log, (Log{"early:start", "early:step", "late:start", "late:step"}));
}

TEST_F(TaskListTest, IntervalZeroStepsOncePerPass)
{
    CTask task;
    Record(task, "t");
    task.Start();
    PassAt(1.0);
    PassAt(1.0);  // the clock has not moved: nothing runs
    PassAt(2.0);
    EXPECT_EQ(m_log, (Log{"t:start", "t:step", "t:step"}));
    EXPECT_DOUBLE_EQ(task.GetLastRunTime(), 2.0);
}

TEST_F(TaskListTest, IntervalAndDurationRules)
{
    PassAt(10.0);
    CTask task;
    Record(task, "t");
    task.SetInterval(1.0);
    task.SetDuration(2.5);
    task.Start();
    EXPECT_DOUBLE_EQ(task.GetEndTime(), 12.5);
    PassAt(10.1);
    EXPECT_DOUBLE_EQ(task.GetNextTime(), 11.1);
    PassAt(11.0);  // not due yet
    PassAt(11.2);
    PassAt(12.4);  // next time is capped at the end time, 12.5
    EXPECT_DOUBLE_EQ(task.GetNextTime(), 12.5);
    PassAt(12.6);
    EXPECT_EQ(m_log, (Log{"t:start", "t:step", "t:step", "t:step", "t:end"}));
    EXPECT_FALSE(task.IsQueued());
}

TEST_F(TaskListTest, DurationZeroStartsAndEndsWithoutAStep)
{
    CTask task;
    Record(task, "t");
    task.SetDuration(0.0);
    task.Start();
    PassAt(1.0);
    EXPECT_EQ(m_log, (Log{"t:start", "t:end"}));
    EXPECT_EQ(m_list.GetCount(), 0u);
}

TEST_F(TaskListTest, StopFromOwnCallbacks)
{
    CTask inStart, inStep;
    Record(inStart, "a");
    Record(inStep, "b");
    inStart.SetStartCallback([this](CTask& t) { m_log.push_back("a:start"); t.Stop(); });
    inStep.SetStepCallback([this](CTask& t) { m_log.push_back("b:step"); t.Stop(); });
    inStart.Start();
    inStep.Start();
    PassAt(1.0);
    PassAt(2.0);
    EXPECT_EQ(m_log, (Log{"a:start", "b:start", "b:step"}));
    EXPECT_EQ(m_list.GetCount(), 0u);
}

TEST_F(TaskListTest, RestartFromOwnStepAndStoppingAnotherTask)
{
    CTask a, b;
    Record(a, "a");
    Record(b, "b");
    a.SetStepCallback([&](CTask& t) { m_log.push_back("a:step"); b.Stop(); t.StartAfter(5.0); });
    a.Start();
    b.Start();
    PassAt(1.0);
    EXPECT_EQ(m_log, (Log{"a:start", "a:step"}));
    EXPECT_TRUE(a.IsQueued());
    EXPECT_FALSE(b.IsQueued());
    PassAt(2.0);
    EXPECT_EQ(m_log.size(), 4u);  // restarted: its start callback runs again
}

TEST_F(TaskListTest, QueuedTaskStaysBeforeItsSuccessorOrMovesBack)
{
    CTask a, b, c;
    a.StartAfter(1.0);
    b.StartAfter(2.0);
    c.StartAfter(3.0);
    a.Delay(0.5);  // still before b: keeps its place
    b.Delay(5.0);  // now after c
    Record(a, "a");
    Record(b, "b");
    Record(c, "c");
    PassAt(4.0);
    EXPECT_EQ(m_log, (Log{"a:start", "a:step", "c:start", "c:step"}));
    a.Stop();
    b.Stop();
    c.Stop();
}

TEST_F(TaskListTest, TaskMovedEarlierThanItsPredecessorIsNotStarved)
{
    CTask a, b;
    Record(a, "a");
    Record(b, "b");
    a.StartAfter(5.0);
    b.StartAfter(6.0);
    b.Delay(-5.5);  // now due at 0.5, before a
    PassAt(1.0);
    EXPECT_EQ(m_log, (Log{"b:start", "b:step"}));
    a.Stop();
    b.Stop();
}

// A queued task is not moved ahead of the tasks it was queued behind: delayed
// backwards onto the time of earlier tasks it runs after them, whatever its
// priority.
TEST_F(TaskListTest, TaskDelayedBackwardsOntoEarlierTasksStaysAfterThem)
{
    CTask a, b, c, d;
    Record(a, "a");
    Record(b, "b");
    Record(c, "c");
    Record(d, "d");
    d.SetPriority(5);
    a.StartAfter(1.0);
    b.StartAfter(2.0);
    c.StartAfter(3.0);
    d.StartAfter(4.0);
    c.Delay(-2.0);  // due at 1.0 with a, queued after it
    b.Delay(-1.0);  // due at 1.0 too: after a and c, where it now stands
    d.Delay(-3.0);  // due at 1.0 as well, of a higher priority: still last
    PassAt(1.5);
    EXPECT_EQ(m_log, (Log{"a:start", "a:step", "c:start", "c:step", "b:start", "b:step", "d:start", "d:step"}));
    a.Stop();
    b.Stop();
    c.Stop();
    d.Stop();
}

TEST_F(TaskListTest, CopyOfAQueuedTaskIsQueuedWithTheSameCallbacks)
{
    CTask a;
    Record(a, "t");
    a.StartAfter(1.0);
    {
        CTask copy(a);
        EXPECT_TRUE(copy.IsQueued());
        EXPECT_EQ(m_list.GetCount(), 2u);
        PassAt(2.0);
        EXPECT_EQ(m_log, (Log{"t:start", "t:step", "t:start", "t:step"}));
    }
    EXPECT_EQ(m_list.GetCount(), 1u);  // the copy left the list when destroyed
    CTask idle;
    a = idle;
    EXPECT_FALSE(a.IsQueued());
    EXPECT_EQ(m_list.GetCount(), 0u);
}

TEST_F(TaskListTest, MaskedTaskIsSkippedNotRun)
{
    CTask masked, other;
    Record(masked, "m");
    Record(other, "o");
    masked.SetGroupMask(0);
    masked.Start();
    other.StartAfter(0.1);
    PassAt(1.0);
    EXPECT_EQ(m_log, (Log{"o:start", "o:step"}));
    masked.Stop();
    other.Stop();
}

TEST_F(TaskListTest, RunReturnsWhenTheListEmptiesAndNestedRunReturnsAtOnce)
{
    CTask task;
    int steps = 0;
    task.SetStepCallback([&](CTask& t) {
        m_list.Run();  // nested: returns at once
        if (++steps == 3)
            t.Stop();
    });
    task.Start();
    m_advancePerReading = 1'000'000;
    m_list.Run();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(m_list.GetCount(), 0u);
}

TEST(Clock, SecondsOfThePerformanceCounter)
{
    Platform::SetTimeSource([] { return uint64_t(1'500'000'000); });
    EXPECT_DOUBLE_EQ(CClock::GetTime(), 1.5);
    Platform::SetTimeSource({});
}
