/*
 * Drives a mouse object by hand and checks its position, wheel, button state and notifications.
 * Movement and button changes are fed in through its methods, and callbacks append to a log so
 * that their order can be compared as well as their number.
 */
#include "framework/Mouse.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

TEST(Mouse, TrackedMovementStaysInsideTheRange)
{
    struct Case {
        int32_t dx, dy, x, y;
    };
    // Both ends of the range are inclusive, so the far corner is 799, 599. The start is 100, 100,
    // and adding INT_MAX to that overflows 32 bits: the sum must be clamped without wrapping.
    const Case kCases[] = {
        {10, 20, 110, 120}, {-500, 0, 0, 100},   {1000, 1000, 799, 599}, {0, -101, 100, 0},
        {INT_MAX, INT_MIN, 799, 0}, {INT_MIN, INT_MAX, 0, 599},
    };
    for (const Case& c : kCases) {
        CMouse mouse;
        mouse.SetRange(CViewport(0, 0, 799, 599));
        mouse.SetPosition(100, 100);
        mouse.MoveBy(c.dx, c.dy);
        EXPECT_EQ(mouse.GetX(), c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(mouse.GetY(), c.y) << c.dx << "," << c.dy;
    }
}

TEST(Mouse, TrackedMouseIgnoresOfferedPositions)
{
    CMouse mouse;
    // A new mouse is tracked by default. The rest of the test relies on it, hence the assertion
    // that stops here.
    ASSERT_TRUE(mouse.IsTracked());
    mouse.SetPosition(5, 6);
    mouse.OfferPosition(300, 200);
    EXPECT_EQ(mouse.GetX(), 5);
    EXPECT_EQ(mouse.GetY(), 6);
}

TEST(Mouse, WheelStepsTruncateTowardZero)
{
    struct Case {
        int32_t delta, step;
    };
    // A step is 120 units and the remainder is dropped: -361 gives -3, where rounding down would
    // give -4.
    const Case kCases[] = {{120, 1}, {-240, -2}, {119, 0}, {-119, 0}, {359, 2}, {-361, -3}, {0, 0}};
    for (const Case& c : kCases) {
        CMouse mouse;
        mouse.SetWheel(c.delta);
        EXPECT_EQ(mouse.GetWheel(), c.step) << c.delta;
    }
}

TEST(Mouse, ButtonSetChangesAreReportedInButtonOrder)
{
    CMouse mouse;
    std::vector<std::string> log;
    mouse.SetButtonDownCallback([&](CMouse& m) { log.push_back("down " + std::to_string(m.GetLastButton())); });
    mouse.SetButtonUpCallback([&](CMouse& m) { log.push_back("up " + std::to_string(m.GetLastButton())); });
    mouse.RecordButtons(CMouse::kFourth | CMouse::kMiddle | CMouse::kLeft);
    // Against the previous set, left and fourth go up, right goes down, and middle stays held
    // without a report. The changes come in order of button value, so ups and downs are mixed.
    mouse.RecordButtons(CMouse::kRight | CMouse::kMiddle);
    const std::vector<std::string> expected = {"down 1", "down 4", "down 8", "up 1", "down 2", "up 8"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(mouse.GetButtons(), CMouse::kRight | CMouse::kMiddle);
    // A toggle flips on release, not on press, so just the two released buttons show.
    EXPECT_EQ(mouse.GetToggles(), CMouse::kLeft | CMouse::kFourth);
    EXPECT_EQ(mouse.GetLastButton(), CMouse::kFourth);
}

TEST(Mouse, SingleButtonChanges)
{
    CMouse mouse;
    mouse.RecordButtonPress(CMouse::kRight);
    EXPECT_TRUE(mouse.IsButtonDown(CMouse::kRight));
    EXPECT_EQ(mouse.GetToggles(), 0u);
    mouse.RecordButtonRelease(CMouse::kRight);
    EXPECT_FALSE(mouse.IsButtonDown(CMouse::kRight));
    EXPECT_EQ(mouse.GetToggles(), CMouse::kRight);
    EXPECT_EQ(mouse.GetLastButton(), CMouse::kRight);
}

TEST(Mouse, ListenerIsToldBeforeTheCallback)
{
    struct Listener : CMouseListener {
        std::vector<std::string>* log;
        void OnMove(CMouse&) override { log->push_back("listener move"); }
    };
    std::vector<std::string> log;
    Listener listener;
    // The log pointer has no initial value and must be set before the first report.
    listener.log = &log;
    CMouse mouse;
    mouse.SetListener(&listener);
    mouse.SetMoveCallback([&](CMouse&) { log.push_back("callback move"); });
    mouse.ReportMove();
    const std::vector<std::string> expected = {"listener move", "callback move"};
    EXPECT_EQ(log, expected);
}
