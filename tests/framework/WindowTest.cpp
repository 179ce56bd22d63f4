/*
 * Drives a CWindow on the headless video driver and checks what reaches the window, the global
 * keyboard and the global mouse. Most tests inject platform events, call Pump() to let the window
 * take them, then read the state; a few call the static window procedure directly and check its
 * answer. The fixture gives each test fresh input devices and a window whose first activation has
 * already been pumped. The death tests run the task list in a child process and judge it by its
 * exit code, and the last one leaves the fixture aside to use a real display.
 */
#include "framework/Application.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/Task.h"
#include "framework/TaskList.h"
#include "framework/Window.h"
#include "platform/InjectedInput.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <utility>

using namespace Platform;

namespace {

// Counts activation losses as well as gains, since OnActivate runs for both: one gain and one loss
// make 2.
class CountingWindow : public CWindow {
public:
    void OnActivate() override { ++activations; }
    int activations = 0;
};

// Goes from name to engine code to platform code. IsKeyDown and IsToggled take the platform code,
// while IsEngineKeyDown and GetLastEngineKey work with the engine code, so the two must not be
// mixed.
int KeyVirtual(const char* name) { return GetKeyboard().ToPlatformCode(KeyCodeFromName(name)); }

class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseHeadlessVideo(); }

    void SetUp() override
    {
        // Both devices are global. Replacing them drops held keys, toggles and the callbacks of an
        // earlier test, whose lambdas refer to locals that no longer exist.
        GetKeyboard() = CKeyboard();
        GetMouse() = CMouse();
        window.Create(WindowSettings(640, 480), "Test");
        // A fatal failure here makes the framework skip the test body, but TearDown still runs.
        ASSERT_TRUE(window.IsCreated());
        window.Pump();  // takes the activation of the new window
    }

    // Destroying the window posts the quit message: take it here, so that it
    // does not end the next test.
    void TearDown() override
    {
        window.Destroy();
        ForgetWindowLeftovers();
    }

    // A new object for each test, so activations starts at 0 and stands at 1 once SetUp has
    // pumped.
    CountingWindow window;
};

}  // namespace

TEST_F(Window, ClientAreaHasTheSizeOfTheSettings)
{
    // The first element fixes the type of the list, so the others can be plain braces. Create is
    // called again on a window that exists already.
    for (auto [width, height] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
        window.Create(WindowSettings(width, height), "Test");
        const ScreenRect client = window.GetClientRect();
        EXPECT_EQ(client.right - client.left, width);
        EXPECT_EQ(client.bottom - client.top, height);
        // The range is inclusive: a width of 640 gives x from 0 to 639.
        EXPECT_EQ(GetMouse().GetRange(), CViewport(0, 0, width - 1, height - 1));
        EXPECT_FALSE(window.IsFullScreen());
    }
}

TEST_F(Window, FullScreenCoversTheScreen)
{
    const WindowHandle handle = window.GetHandle();
    window.Create(WindowSettings(800, 600, true), "Test");
    // Changing the mode keeps the handle, so one fetched earlier stays usable.
    EXPECT_EQ(window.GetHandle(), handle);
    EXPECT_TRUE(window.IsFullScreen());
    const ScreenRect client = window.GetClientRect();
    EXPECT_EQ(client.right - client.left, GetScreenWidth());
    // The mouse follows the 800 x 600 of the settings even though the client area is as wide as
    // the screen.
    EXPECT_EQ(GetMouse().GetRange(), CViewport(0, 0, 799, 599));
}

TEST_F(Window, CreationQueuesThePumpAndMakesTheWindowCurrent)
{
    EXPECT_EQ(CWindow::GetCurrent(), &window);
    EXPECT_TRUE(CWindow::GetPumpTask().IsQueued());
    EXPECT_TRUE(window.IsMessageInput());
    EXPECT_FALSE(window.IsInCreation());
    EXPECT_EQ(window.GetName(), "Test");
}

TEST_F(Window, ActivationIsReportedOncePerChange)
{
    EXPECT_TRUE(window.IsActive());
    EXPECT_EQ(window.activations, 1);
    InjectFocus(window.GetHandle(), true);
    window.Pump();
    EXPECT_EQ(window.activations, 1);
    // The window is already inactive when the second loss arrives, so the pair adds one report: 1
    // + 1 = 2.
    InjectFocus(window.GetHandle(), false);
    InjectFocus(window.GetHandle(), false);
    window.Pump();
    EXPECT_FALSE(window.IsActive());
    EXPECT_EQ(window.activations, 2);
}

TEST_F(Window, KeyMessagesFillTheKeyboard)
{
    int presses = 0, releases = 0;
    GetKeyboard().SetKeyDownCallback([&](CKeyboard&) { ++presses; });
    GetKeyboard().SetKeyUpCallback([&](CKeyboard&) { ++releases; });
    const WindowHandle handle = window.GetHandle();
    InjectKey(handle, 30, true);
    // These two downs carry the extra flag and reach no key-down callback: three downs end with
    // presses at 1.
    InjectKey(handle, 30, true, true);
    InjectKey(handle, 30, true, true);
    window.Pump();
    EXPECT_TRUE(GetKeyboard().IsKeyDown(KeyVirtual("a")));
    EXPECT_TRUE(GetKeyboard().IsEngineKeyDown(KeyCodeFromName("a")));
    InjectKey(handle, 30, false);
    window.Pump();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(GetKeyboard().IsKeyDown(KeyVirtual("a")));
    // The toggle outlives the release: one full press leaves it on while the key itself is up.
    EXPECT_TRUE(GetKeyboard().IsToggled(KeyVirtual("a")));
    EXPECT_EQ(GetKeyboard().GetLastEngineKey(), KeyCodeFromName("a"));
}

TEST_F(Window, TranslateKeyGivesTheTypedCharacter)
{
    InjectKey(window.GetHandle(), 18, true);
    // The text is UTF-8. C3 A9 decodes to (0x03 << 6) | 0x29 = 0xE9, which is the single character
    // TranslateKey has to return.
    InjectText(window.GetHandle(), "\xC3\xA9");
    window.Pump();
    EXPECT_EQ(GetKeyboard().TranslateKey(), 0xE9);
}

TEST_F(Window, InactiveWindowReadsNothing)
{
    // The loss is pumped on its own, so the window is inactive before the key and the button
    // arrive.
    InjectFocus(window.GetHandle(), false);
    window.Pump();
    InjectKey(window.GetHandle(), 30, true);
    InjectMouseButton(window.GetHandle(), 0, true, 5, 5);
    window.Pump();
    EXPECT_FALSE(GetKeyboard().IsKeyDown(KeyVirtual("a")));
    EXPECT_EQ(GetMouse().GetButtons(), 0);
}

TEST_F(Window, MouseMessagesFillTheMouse)
{
    CMouse& mouse = GetMouse();
    const WindowHandle handle = window.GetHandle();
    // The last two arguments are 0, so the movement of 30 and 40 can only come from the window
    // position.
    InjectMouseMotion(handle, 30, 40, 0, 0);
    window.Pump();
    // The framework tracks the position itself: a window position only gives
    // the movement.
    EXPECT_EQ(mouse.GetX(), 0);
    EXPECT_EQ(mouse.GetDX(), 30);
    EXPECT_EQ(mouse.GetDY(), 40);
    InjectMouseButton(handle, 1, true, 30, 40);
    InjectMouseButton(handle, 2, true, 30, 40);
    window.Pump();
    EXPECT_EQ(mouse.GetButtons(), CMouse::kRight | CMouse::kMiddle);
    EXPECT_EQ(mouse.GetLastButton(), CMouse::kMiddle);
    InjectMouseButton(handle, 1, false, 30, 40);
    window.Pump();
    EXPECT_EQ(mouse.GetButtons(), CMouse::kMiddle);
    // A button toggles on its release: right went down and up, while middle is still held and does
    // not count yet.
    EXPECT_EQ(mouse.GetToggles(), CMouse::kRight);
    // One wheel step is 120 and the division drops the fraction: -240 gives -2, 119 gives 0, 360
    // gives 3.
    for (auto [delta, step] : {std::pair{-240, -2}, {119, 0}, {360, 3}}) {
        InjectMouseWheel(handle, delta);
        window.Pump();
        EXPECT_EQ(mouse.GetWheel(), step) << delta;
    }
    // A pump without new input clears wheel and movement, so they describe the last pump alone.
    window.Pump();
    EXPECT_EQ(mouse.GetWheel(), 0);
    EXPECT_EQ(mouse.GetDX(), 0);
}

TEST_F(Window, SystemCommandsSwallowedOnlyInFullScreen)
{
    const WindowHandle handle = window.GetHandle();
    EXPECT_EQ(CWindow::StaticWindowProc(handle, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    window.Create(WindowSettings(640, 480, true), "Test");
    // The low four bits of a system command belong to the system. SC_KEYMENU | 3 checks that they
    // are masked off before the comparison.
    for (uintptr_t command : {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER, SC_KEYMENU | 3})
        EXPECT_EQ(CWindow::StaticWindowProc(handle, WM_SYSCOMMAND, command, 0), 1) << command;
    EXPECT_EQ(CWindow::StaticWindowProc(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
}

TEST_F(Window, SetCursorIsAnsweredEvenWhenInactive)
{
    InjectFocus(window.GetHandle(), false);
    window.Pump();
    EXPECT_EQ(CWindow::StaticWindowProc(window.GetHandle(), WM_SETCURSOR, 0, 0), 1);
    // The answer does not depend on finding a window for the handle.
    EXPECT_EQ(CWindow::StaticWindowProc(nullptr, WM_SETCURSOR, 0, 0), 1);
}

TEST_F(Window, MinimizeAndRestore)
{
    InjectMinimize(window.GetHandle(), true);
    window.Pump();
    EXPECT_TRUE(window.IsMinimized());
    InjectMinimize(window.GetHandle(), false);
    window.Pump();
    EXPECT_FALSE(window.IsMinimized());
}

TEST_F(Window, DestroyForgetsTheWindow)
{
    const WindowHandle handle = window.GetHandle();
    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    // Messages for the destroyed window change nothing.
    EXPECT_EQ(CWindow::StaticWindowProc(handle, WM_ACTIVATEAPP, 0, 0), 0);
    // A zero parameter announces a loss of activation, so the flag would be false had the message
    // got through.
    EXPECT_TRUE(window.IsActive());
}

using WindowDeathTest = Window;

TEST_F(WindowDeathTest, ClosingEndsTheProgramWithCodeZero)
{
    // This style starts the test program again for the child, which therefore runs SetUp and owns
    // its window. Code 5 would mean that Run() returned instead of ending the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InjectClose(window.GetHandle());
            CTaskList::Instance().Run();
            std::exit(5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowDeathTest, ClosingDuringALongFrameEndsBeforeTheNextFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CTask frame;
            int frames = 0;
            frame.SetStepCallback([&](CTask&) {
                // A frame after the window is gone would draw into nothing.
                if (!window.IsCreated())
                    std::abort();
                // The close arrives in the middle of frame 2. If a third frame ran without a
                // window, abort() would end the child by a signal and fail the check for code 0.
                if (++frames == 2)
                    InjectClose(window.GetHandle());
            });
            frame.Start();
            CTaskList::Instance().Run();
            std::exit(5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowDeathTest, AStopSignalClosesTheWindowAndTheExitCodeSaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected codes are 128 + 15 = 143 for SIGTERM and 128 + 2 = 130 for SIGINT.
    // ExitedWithCode rejects a process killed by the signal itself, so the program has to exit
    // normally.
    for (const int signal : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                std::raise(signal);
                CTaskList::Instance().Run();
                std::exit(5);
            },
            ::testing::ExitedWithCode(128 + signal), "")
            << signal;
    }
}

// On a real window system (the test runs under Xvfb), in a process of its own
// so that it chooses its own video driver.
TEST(WindowOnDisplayDeathTest, ClientAreaHasTheExactSizeInsideTheWorkArea)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver is set before the window is made. The exit code counts failures, at most two for
    // each of the three sizes, so 0 means that every size and position was right.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            CWindow window;
            int failures = 0;
            for (auto [width, height] : {std::pair{640, 480}, {800, 600}, {1024, 768}}) {
                window.Create(WindowSettings(width, height), "Test");
                const ScreenRect client = window.GetClientRect();
                failures += client.right - client.left != width || client.bottom - client.top != height;
                failures += client.left < 0 || client.top < 0;
            }
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
