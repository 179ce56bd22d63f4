/*
 * Drives the window layer with injected input and checks what comes out of it. The fixture opens a
 * window whose procedure logs into g_received; Pump empties the queue through that procedure and
 * returns the messages asked for. The device tests inject the same way but read through an
 * InputDevice instead of the queue. The last two tests run in child processes, since they need
 * their own environment and end the process.
 */
#include "platform/InjectedInput.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// A logged message without its window; the defaulted comparison lets whole vectors be compared at
// once.
struct Received {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Received&) const = default;
};

// Shared by the tests of this process, so a test that reads it directly clears it first.
std::vector<Received> g_received;

// Logs before forwarding: WM_DESTROY arrives while WM_CLOSE is still being handled, and the log
// must show them in that order.
intptr_t RecordingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_received.push_back({message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

// Dispatches every waiting message; keeps only the ones asked for.
std::vector<Received> Pump(std::vector<uint32_t> keep)
{
    g_received.clear();
    WindowMessage message;
    // PeekMessage comes first so that GetMessage is called when something waits; a quit message,
    // for which GetMessage returns false, also ends the loop.
    while (PeekMessage() && GetMessage(message))
        DispatchMessage(message);
    std::vector<Received> kept;
    // The log is filtered, not the queue, so messages that reach the procedure without being
    // queued are found as well.
    for (const Received& r : g_received)
        if (std::find(keep.begin(), keep.end(), r.id) != keep.end())
            kept.push_back(r);
    return kept;
}

class PlatformWindow : public ::testing::Test {
protected:
    // The last argument 0 keeps a driver already chosen in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

    void SetUp() override
    {
        window = CreateWindow("Test", &RecordingProcedure);
        ASSERT_NE(window, nullptr);
        SetWindowPlacement(window, 640, 480, false);
        ShowWindow(window);
        // Focus is needed by the device tests: Acquire is refused while the window lacks it.
        InjectFocus(window, true);
        // Drops the messages caused by the set-up itself, so a test sees just its own.
        Pump({});
    }
    void TearDown() override
    {
        // Some tests have destroyed the window already, so this must bear a handle that is no
        // longer valid.
        DestroyWindow(window);
        WindowMessage message;
        // The queue outlives the window, and leftovers would reach the next test. The result of
        // GetMessage is ignored so that a quit message does not stop the emptying.
        while (PeekMessage())
            GetMessage(message);
    }

    WindowHandle window = nullptr;
};

}  // namespace

TEST(PlatformKeyCodes, BufferedKeyCodesRoundTrip)
{
    const int32_t kKeys[] = {1, 2, 11, 14, 28, 29, 42, 56, 57, 58, 59, 68, 69, 83, 87, 88, 156, 157, 181, 184,
                             199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220, 221};
    // Both directions are checked, so two keys sharing one scancode would fail here; 0 stands for
    // no key on either side.
    for (int32_t key : kKeys) {
        const int32_t scancode = ScancodeOfDirectInputKey(key);
        EXPECT_NE(scancode, 0) << key;
        EXPECT_EQ(DirectInputKeyOfScancode(scancode), key) << key;
    }
    EXPECT_EQ(ScancodeOfDirectInputKey(0), 0);
    EXPECT_EQ(DirectInputKeyOfScancode(0), 0);
}

TEST_F(PlatformWindow, KeysBecomeKeyMessages)
{
    InjectKey(window, 30, true);
    InjectKey(window, 30, true, true);
    InjectKey(window, 30, false);
    InjectKey(window, 199, true);
    // lParam holds the repeat count 1 in its low word, the scancode from bit 16 and the extended
    // flag in bit 24. Key 199 is 0xC7, which splits into scancode 0x47 and that flag. The repeated
    // press differs from the first by kKeyWasDown.
    const std::vector<Received> expected = {
        {WM_KEYDOWN, 'A', 1 | (30 << 16)},
        {WM_KEYDOWN, 'A', 1 | (30 << 16) | kKeyWasDown},
        {WM_KEYUP, 'A', 1 | (30 << 16) | kKeyWasDown | kKeyReleased},
        {WM_KEYDOWN, 36, 1 | (0x47 << 16) | (1 << 24)},
    };
    EXPECT_EQ(Pump({WM_KEYDOWN, WM_KEYUP}), expected);
}

TEST_F(PlatformWindow, TypedTextIsKeptWithItsKey)
{
    InjectKey(window, 18, true);
    // The text arrives after its key press but must be tied to it; the two UTF-8 bytes become the
    // single byte 0xE9.
    InjectText(window, "\xC3\xA9");  // e acute
    InjectKey(window, 18, false);
    InjectKey(window, 2, true);
    g_received.clear();
    WindowMessage message;
    std::vector<uint8_t> characters;
    while (PeekMessage() && GetMessage(message)) {
        DispatchMessage(message);
        // Read before the next message is taken, as a later key press replaces the character. The
        // second key has no text and must give 0, not the 0xE9 of the first.
        if (message.id == WM_KEYDOWN)
            characters.push_back(GetLastKeyCharacter());
    }
    EXPECT_EQ(characters, (std::vector<uint8_t>{0xE9, 0}));
}

TEST_F(PlatformWindow, MouseBecomesMouseMessages)
{
    InjectMouseMotion(window, 10, 20, 3, 4);
    InjectMouseButton(window, 1, true, 11, 21);
    InjectMouseButton(window, 1, false, 11, 21);
    InjectMouseButton(window, 2, true, 1, 2);
    InjectMouseWheel(window, -240);
    const std::vector<Received> messages =
        Pump({WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MOUSEWHEEL, WM_SETCURSOR});
    ASSERT_EQ(messages.size(), 6u);
    // One move yields two messages, the cursor request first and then the move, so five injections
    // give six messages.
    EXPECT_EQ(messages[0].id, WM_SETCURSOR);
    EXPECT_EQ(messages[1], (Received{WM_MOUSEMOVE, 0, MakeLParam(10, 20)}));
    EXPECT_EQ(messages[2], (Received{WM_RBUTTONDOWN, 0, MakeLParam(11, 21)}));
    EXPECT_EQ(messages[3], (Received{WM_RBUTTONUP, 0, MakeLParam(11, 21)}));
    EXPECT_EQ(messages[4], (Received{WM_MBUTTONDOWN, 0, MakeLParam(1, 2)}));
    EXPECT_EQ(messages[5].id, WM_MOUSEWHEEL);
    // The wheel amount is the signed high word of wParam; without the cast -240 would read as
    // 65296.
    EXPECT_EQ(static_cast<int16_t>(HighWord(messages[5].wParam)), -240);
}

TEST_F(PlatformWindow, WindowEventsBecomeWindowMessages)
{
    InjectFocus(window, false);
    InjectMinimize(window, true);
    InjectMinimize(window, false);
    InjectFocus(window, true);
    const std::vector<Received> expected = {
        {WM_ACTIVATEAPP, 0, 0}, {WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, 0}, {WM_ACTIVATEAPP, 1, 0}};
    EXPECT_EQ(Pump({WM_ACTIVATEAPP, WM_SIZE}), expected);
}

TEST_F(PlatformWindow, CloseDestroysTheWindowAndQuits)
{
    InjectClose(window);
    // Queued behind the close, this key must vanish with the window; the final PeekMessage proves
    // that it did.
    InjectKey(window, 30, true);
    g_received.clear();
    WindowMessage message;
    ASSERT_TRUE(PeekMessage());
    ASSERT_TRUE(GetMessage(message));
    DispatchMessage(message);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(g_received, (std::vector<Received>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    // WM_DESTROY does not post the quit message by itself: the window's own
    // procedure does. Messages of the destroyed window are gone.
    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessage());
    // GetMessage returns false for the quit message yet still fills it in, so the exit code 3 can
    // be read from wParam.
    EXPECT_FALSE(GetMessage(message));
    EXPECT_EQ(message.id, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage());
}

TEST_F(PlatformWindow, ProcedureCanBeReplacedAndChained)
{
    // Static because a lambda that captures cannot become a plain function pointer.
    static WindowProcedure previous = nullptr;
    static int seen = 0;
    // Set again because a static keeps its count when the test is repeated in one process.
    seen = 0;
    previous = SetWindowProcedure(window, [](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        ++seen;
        return CallWindowProcedure(previous, w, m, wp, lp);
    });
    EXPECT_EQ(previous, &RecordingProcedure);
    PostMessage(window, WM_PAINT, 0, 0);
    EXPECT_EQ(Pump({WM_PAINT}), (std::vector<Received>{{WM_PAINT, 0, 0}}));
    EXPECT_EQ(seen, 1);
}

TEST_F(PlatformWindow, WindowedClientAreaHasTheAskedSize)
{
    // The asked size is that of the client area, so a title bar or border must not eat into it.
    for (auto [width, height] : {std::pair{640, 480}, {800, 600}, {1024, 768}}) {
        SetWindowPlacement(window, width, height, false);
        const ScreenRect client = GetClientRectOnScreen(window);
        EXPECT_EQ(client.right - client.left, width);
        EXPECT_EQ(client.bottom - client.top, height);
    }
}

TEST_F(PlatformWindow, ObjectSlotIsEmptyAfterDestruction)
{
    int object = 0;
    // The slot is given the address of a local, so the window must not try to free it.
    SetWindowObject(window, &object);
    EXPECT_EQ(GetWindowObject(window), &object);
    DestroyWindow(window);
    EXPECT_EQ(GetWindowObject(window), nullptr);
}

TEST_F(PlatformWindow, KeyboardDeviceBuffersChangesWhileAcquired)
{
    // The keyboard is expected first in the list and the mouse second; the type check guards that.
    InputDevice keyboard(EnumerateInputDevices()[0]);
    ASSERT_EQ(keyboard.GetDeviceType(), DI8DEVTYPE_KEYBOARD);
    keyboard.SetCooperativeLevel(window, false);
    keyboard.SetBufferSize(256);
    std::vector<KeyboardEvent> events;
    EXPECT_EQ(keyboard.GetDeviceData(events, 256), DIERR_NOTACQUIRED);
    ASSERT_EQ(keyboard.Acquire(), DI_OK);
    InjectKey(window, 30, true);
    // Typed text adds no event of its own; it becomes the character of the press before it.
    InjectText(window, "a");
    // The repeat must not be buffered, since the key's state does not change. The four key
    // injections therefore leave three events: 30 down, 30 up and 203 down.
    InjectKey(window, 30, true, true);
    InjectKey(window, 30, false);
    InjectKey(window, 203, true);
    // Asking for two takes the two oldest and leaves the third for the next call, which replaces
    // the contents of events.
    ASSERT_EQ(keyboard.GetDeviceData(events, 2), DI_OK);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, 30u);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[0].character, 'a');
    EXPECT_EQ(events[1].key, 30u);
    EXPECT_EQ(events[1].data, 0u);
    ASSERT_EQ(keyboard.GetDeviceData(events, 256), DI_OK);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 203u);
}

TEST_F(PlatformWindow, KeyboardDeviceReportsOverflowAndLoss)
{
    InputDevice keyboard(EnumerateInputDevices()[0]);
    keyboard.SetCooperativeLevel(window, false);
    keyboard.SetBufferSize(2);
    ASSERT_EQ(keyboard.Acquire(), DI_OK);
    // Three presses meet a buffer of two: the reading reports the overflow but still delivers two
    // events.
    for (int i = 0; i < 3; ++i)
        InjectKey(window, 2 + i, true);
    std::vector<KeyboardEvent> events;
    EXPECT_EQ(keyboard.GetDeviceData(events, 256), DI_BUFFEROVERFLOW);
    EXPECT_EQ(events.size(), 2u);
    InjectFocus(window, false);
    // Losing focus takes the device away; it can be acquired again once the window has focus back.
    EXPECT_EQ(keyboard.GetDeviceData(events, 256), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard.Acquire(), DIERR_OTHERAPPHASPRIO);
    InjectFocus(window, true);
    Pump({});
    EXPECT_EQ(keyboard.Acquire(), DI_OK);
    // A device already held answers S_FALSE, which is not an error.
    EXPECT_EQ(keyboard.Acquire(), S_FALSE);
}

TEST_F(PlatformWindow, MouseDeviceSumsMovementSinceTheLastReading)
{
    InputDevice mouse(EnumerateInputDevices()[1]);
    ASSERT_EQ(mouse.GetDeviceType(), DI8DEVTYPE_MOUSE);
    mouse.SetCooperativeLevel(window, true);
    ASSERT_EQ(mouse.Acquire(), DI_OK);
    InjectMouseMotion(window, 0, 0, 5, -3);
    InjectMouseMotion(window, 0, 0, 2, 10);
    InjectMouseWheel(window, 120);
    InjectMouseWheel(window, -360);
    InjectMouseButton(window, 0, true);
    InjectMouseButton(window, 3, true);
    MouseState state;
    // Sums since Acquire: 5 + 2 = 7 across, -3 + 10 = 7 down, and 120 - 360 = -240 on the wheel.
    ASSERT_EQ(mouse.GetDeviceState(state), DI_OK);
    EXPECT_EQ(state.dx, 7);
    EXPECT_EQ(state.dy, 7);
    EXPECT_EQ(state.wheel, -240);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[3], 0x80);
    // The first reading cleared the sums, but a held button is a state and still reads 0x80.
    ASSERT_EQ(mouse.GetDeviceState(state), DI_OK);
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.wheel, 0);
    EXPECT_EQ(state.buttons[0], 0x80);
    mouse.Unacquire();
    EXPECT_EQ(mouse.GetDeviceState(state), DIERR_NOTACQUIRED);
}

TEST_F(PlatformWindow, MouseClickWithinOneReadingIsSeenOnce)
{
    InputDevice mouse(EnumerateInputDevices()[1]);
    mouse.SetCooperativeLevel(window, false);
    ASSERT_EQ(mouse.Acquire(), DI_OK);
    InjectMouseButton(window, 0, true);
    // Released before anyone looked, the click must still show as down in one reading and as up in
    // the next. Button 1 stays down until its release is injected.
    InjectMouseButton(window, 0, false);
    InjectMouseButton(window, 1, true);
    MouseState state;
    ASSERT_EQ(mouse.GetDeviceState(state), DI_OK);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0x80);
    ASSERT_EQ(mouse.GetDeviceState(state), DI_OK);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    InjectMouseButton(window, 1, false);
    ASSERT_EQ(mouse.GetDeviceState(state), DI_OK);
    EXPECT_EQ(state.buttons[1], 0);
}

// Without a display the window system refuses to start on a driver that draws
// to no screen, and keeps the reason for the player. A fresh process: the
// video subsystem of this one is already started.
TEST(WindowSystemDeathTest, WithoutADisplayNoWindowIsMadeAndTheReasonIsKept)
{
    // The threadsafe style runs the test program anew for the child instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            const WindowHandle window = CreateWindow("none", nullptr);
            std::fprintf(stderr, "%s\n", GetVideoStartFailure().c_str());
            std::exit(window ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "no display to open a window on");
}

// Starts a display server of its own, opens a window on it, kills the server
// and goes on taking events: the process must end by itself. The server
// picks a free display and tells its number through a pipe, so neither a
// stale socket nor another server can stand in for it.
[[noreturn]] void TakeEventsAfterTheDisplayDies()
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
        std::exit(10);
    const std::string fd = std::to_string(numberPipe[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", nullptr};
    pid_t server = 0;
    // The server inherits the write end of the pipe under the same number, which is how -displayfd
    // can use it.
    if (posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        std::exit(10);
    // With this copy open, the read below would wait for ever if the server died without writing.
    close(numberPipe[1]);
    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    // The server shares this process's output: it must not outlive it.
    const auto stop = [server] {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    };
    // The pipe closed without a number, so the server did not start; 10 marks a failed set-up and
    // 11 a window that could not be opened.
    if (number.empty()) {
        stop();
        std::exit(10);
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // The fixture may have set the dummy driver in the environment this process inherited, and
    // that would bypass the server.
    unsetenv("SDL_VIDEODRIVER");
    if (!CreateWindow("lost", nullptr)) {
        stop();
        std::exit(11);
    }
    kill(server, SIGKILL);
    // Waits until the server is really gone, so the loop below runs on a dead connection.
    waitpid(server, nullptr, 0);
    // Up to 500 rounds of 10 ms, about five seconds, for the loss to be noticed inside
    // CollectEvents.
    for (int i = 0; i < 500; ++i) {
        CollectEvents();
        usleep(10000);
    }
    // Reached if nothing ended the process; 0 is not the expected 1, so the test fails instead of
    // hanging.
    std::exit(0);
}

// A display server that goes away under a running game ends it with a line
// for the player rather than leaving it waiting on the dead connection.
TEST(WindowSystemDeathTest, LosingTheDisplayEndsTheGameWithALine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TakeEventsAfterTheDisplayDies(), ::testing::ExitedWithCode(1), "display connection was lost");
}
