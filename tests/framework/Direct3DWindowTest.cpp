/*
 * Runs a CDirect3DWindow on headless video and checks what injected keyboard, mouse, focus and
 * paint events do to the shared keyboard and mouse objects and to the attached device. A typical
 * test injects events, calls Pump so the window takes them in, and then asserts on GetKeyboard(),
 * GetMouse() or the recorded device calls. Injecting alone changes nothing the tests look at, so a
 * missing Pump makes an assertion see the previous reading. The fixture activates the window
 * first, because an inactive or minimized window ignores input.
 */
#include "framework/Direct3DWindow.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "framework/Task.h"
#include "framework/WindowDevice.h"
#include "platform/InjectedInput.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Logs each device call as text, so a test can compare the exact sequence as well as the number of
// calls. It reports itself as created only once Initialize has run.
class RecordingDevice : public CWindowDevice {
public:
    bool IsCreated() const override { return created; }
    void Initialize(WindowHandle, const CDisplaySettings& settings) override
    {
        created = true;
        calls.push_back("initialize " + std::to_string(settings.width));
    }
    void ReleaseResources() override { calls.push_back("release"); }
    void RestoreResources() override { calls.push_back("restore"); }
    void Present() override { calls.push_back("present"); }

    bool created = false;
    std::vector<std::string> calls;
};

class Direct3DWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseHeadlessVideo(); }

    void SetUp() override
    {
        // The keyboard and mouse outlive a single test, so fresh values keep keys and positions
        // from the previous test out of this one.
        GetKeyboard() = CKeyboard();
        GetMouse() = CMouse();
        window.SetDevice(&device);
        window.Create(WindowSettings(640, 480), "Q7 - D3D");
        ASSERT_TRUE(window.IsCreated());
        window.Pump();  // takes the activation of the new window
        ASSERT_TRUE(window.IsActive());
        // Drops the calls made while the window was being set up, so each test compares only the
        // calls it causes itself.
        device.calls.clear();
    }

    void TearDown() override
    {
        // The callback belongs to the class, not to this window, and a test may have captured its
        // own locals in it. Those are gone by now, so it is cleared before Destroy.
        CDirect3DWindow::SetActivationCallback(nullptr, nullptr);
        window.Destroy();
        ForgetWindowLeftovers();
    }

    WindowHandle Handle() const { return window.GetHandle(); }

    // Declared before the window so that it is destroyed after it; the window is given a pointer
    // to this device.
    RecordingDevice device;
    CDirect3DWindow window;
};

}  // namespace

TEST_F(Direct3DWindow, FirstCreationReadsTheInputDevices)
{
    EXPECT_FALSE(window.IsMessageInput());
    EXPECT_EQ(CDirect3DWindow::GetCurrent(), &window);
    EXPECT_EQ(window.GetDevice(), &device);
    EXPECT_EQ(GetKeyboard().ToPlatformCode(KeyCodeFromName("home")), 199);
}

TEST_F(Direct3DWindow, KeysAreNumberedByTheBufferedKeyboard)
{
    int presses = 0;
    GetKeyboard().SetKeyDownCallback([&](CKeyboard&) { ++presses; });
    // Key 30 goes down twice, the second time with the extra flag set, and 199 once. The repeat is
    // not counted, so three downs give two presses.
    InjectKey(Handle(), 30, true);
    InjectText(Handle(), "a");
    InjectKey(Handle(), 30, true, true);
    InjectKey(Handle(), 199, true);
    window.Pump();
    CKeyboard& keyboard = GetKeyboard();
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(keyboard.IsKeyDown(30));
    EXPECT_TRUE(keyboard.IsEngineKeyDown(KeyCodeFromName("home")));
    EXPECT_EQ(keyboard.GetLastEngineKey(), KeyCodeFromName("home"));
    InjectKey(Handle(), 30, false);
    window.Pump();
    EXPECT_FALSE(keyboard.IsKeyDown(30));
    // The toggle outlasts the release, and the repeated down did not flip it back.
    EXPECT_TRUE(keyboard.IsToggled(30));
    EXPECT_EQ(keyboard.TranslateKey(), 'a');
}

TEST_F(Direct3DWindow, CharactersAboveAsciiComeOutSigned)
{
    InjectKey(Handle(), 18, true);
    // The two bytes are UTF-8 for U+00E9, which is 233. Read as a signed 8-bit character that is
    // 233 - 256 = -23.
    InjectText(Handle(), "\xC3\xA9");
    window.Pump();
    EXPECT_EQ(GetKeyboard().TranslateKey(), -23);
    InjectKey(Handle(), 15, true);  // tab types no character
    window.Pump();
    EXPECT_EQ(GetKeyboard().TranslateKey(), 0);
}

TEST_F(Direct3DWindow, NumberingSurvivesADisplayModeChange)
{
    // Create runs on a window that already exists. The device sees one further initialize and no
    // release or restore, and the key numbering must still match.
    window.Create(WindowSettings(800, 600, true), "Q7 - D3D");
    EXPECT_FALSE(window.IsMessageInput());
    EXPECT_EQ(device.calls, (std::vector<std::string>{"initialize 800"}));
    InjectKey(Handle(), 199, true);
    window.Pump();
    EXPECT_TRUE(GetKeyboard().IsKeyDown(199));
    EXPECT_TRUE(GetKeyboard().IsEngineKeyDown(KeyCodeFromName("home")));
    EXPECT_EQ(GetKeyboard().ToEngineCode(199), KeyCodeFromName("home"));
    // The range is inclusive, so 800 by 600 ends at 799 and 599.
    EXPECT_EQ(GetMouse().GetRange(), CViewport(0, 0, 799, 599));
}

TEST_F(Direct3DWindow, MouseMovementIsClampedToTheRange)
{
    CMouse& mouse = GetMouse();
    InjectMouseMotion(Handle(), 0, 0, 100, 50);
    window.Pump();
    EXPECT_EQ(mouse.GetX(), 100);
    EXPECT_EQ(mouse.GetY(), 50);
    // Starting from (100, 50), the position stops at 639 and 0, while GetDX still reports the full
    // 5000. The next Pump has no movement to read, so the delta falls back to 0.
    InjectMouseMotion(Handle(), 0, 0, 5000, -5000);
    window.Pump();
    EXPECT_EQ(mouse.GetX(), 639);
    EXPECT_EQ(mouse.GetY(), 0);
    EXPECT_EQ(mouse.GetDX(), 5000);
    window.Pump();
    EXPECT_EQ(mouse.GetDX(), 0);
}

TEST_F(Direct3DWindow, WheelStepsTruncateTowardZero)
{
    // A step is 120 units. -361 / 120 gives -3, and -119 gives 0 where rounding down would give
    // -1.
    for (auto [delta, step] : {std::pair{-240, -2}, {119, 0}, {-119, 0}, {240, 2}, {-361, -3}}) {
        InjectMouseWheel(Handle(), delta);
        window.Pump();
        EXPECT_EQ(GetMouse().GetWheel(), step) << delta;
        window.Pump();
        EXPECT_EQ(GetMouse().GetWheel(), 0) << "a reading after the wheel has none";
    }
}

TEST_F(Direct3DWindow, ButtonsOfOneReadingAreReportedInOrder)
{
    std::vector<uint32_t> pressed;
    GetMouse().SetButtonDownCallback([&](CMouse& m) { pressed.push_back(m.GetLastButton()); });
    // Injected from button 3 down to 0 but reported from 0 up, because one Pump takes them all as
    // a single reading. Each button is the bit 1 << number, so all four add up to 15.
    InjectMouseButton(Handle(), 3, true);
    InjectMouseButton(Handle(), 2, true);
    InjectMouseButton(Handle(), 1, true);
    InjectMouseButton(Handle(), 0, true);
    window.Pump();
    EXPECT_EQ(pressed, (std::vector<uint32_t>{1, 2, 4, 8}));
    EXPECT_EQ(GetMouse().GetButtons(), 15);
}

TEST_F(Direct3DWindow, DeactivationReleasesAndActivationRestores)
{
    std::vector<bool> reported;
    CDirect3DWindow::SetActivationCallback([&](void* argument) { reported.push_back(argument == &reported); },
                                           &reported);
    InjectFocus(Handle(), false);
    window.Pump();
    EXPECT_FALSE(window.IsActive());
    // Input that arrives while the window is inactive is dropped, not kept for later: key 30 is
    // still up after the focus returns.
    InjectKey(Handle(), 30, true);
    InjectMouseMotion(Handle(), 0, 0, 10, 10);
    window.Pump();
    EXPECT_FALSE(GetKeyboard().IsKeyDown(30));
    EXPECT_EQ(GetMouse().GetX(), 0);
    InjectFocus(Handle(), true);
    window.Pump();
    InjectKey(Handle(), 31, true);
    window.Pump();
    EXPECT_TRUE(GetKeyboard().IsKeyDown(31));
    EXPECT_FALSE(GetKeyboard().IsKeyDown(30));
    EXPECT_EQ(device.calls, (std::vector<std::string>{"release", "restore"}));
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));
}

TEST_F(Direct3DWindow, MinimizedWindowReadsNothing)
{
    InjectMinimize(Handle(), true);
    window.Pump();
    InjectKey(Handle(), 30, true);
    window.Pump();
    EXPECT_FALSE(GetKeyboard().IsKeyDown(30));
}

TEST_F(Direct3DWindow, LostFocusInTheMiddleOfAReadDoesNotWaitForIt)
{
    // The focus goes between two pump steps: the devices are lost while the
    // window still counts as active, and cannot be had back.
    InjectFocus(Handle(), false);
    // Called directly, ahead of the Pump that would process the focus change. Both reads have to
    // return; one that retried until the device came back would hang the test.
    window.ReadKeyboard();
    window.ReadMouse();
    window.Pump();
    EXPECT_FALSE(window.IsActive());
}

TEST_F(Direct3DWindow, PaintPresentsThePictureAgain)
{
    PostMessage(Handle(), WM_PAINT, 0, 0);
    window.Pump();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"present"}));
}

TEST_F(Direct3DWindow, DestroyReleasesTheInputDevices)
{
    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
    // Reading after Destroy must be harmless, and so must the second Destroy that TearDown makes.
    window.ReadKeyboard();
    window.ReadMouse();
    EXPECT_FALSE(GetKeyboard().IsKeyDown(30));
}
