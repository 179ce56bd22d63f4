#pragma once
#include "platform/WindowMessages.h"

#include <cstdint>
#include <string>

// The main window and its message queue. Window-system events become
// window messages with the Windows ids, dispatched to the window's procedure.
namespace Platform {

// In screen pixels; right and bottom are exclusive.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Creates a hidden window the size of the screen; nullptr (and a debug-trace
// line) when the window system refuses.
WindowHandle CreateWindow(const std::string& caption, WindowProcedure procedure);
// Sends WM_DESTROY to the window's procedure, then destroys the window.
// Later messages for it are dropped.
void DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// Why the window system could not start, for the player; empty once it has.
std::string GetVideoStartFailure();
// Ends the window system before the process ends: the windows left are
// destroyed without messages and the video, audio and timer subsystems stop,
// so the drivers' threads end here rather than while the process exits.
void QuitWindowSystem();

// Full screen covers the desktop and presents width x height scaled; a
// window gets a client area of exactly width x height, not resizable, kept
// inside the desktop's work area.
void SetWindowPlacement(WindowHandle window, int32_t width, int32_t height, bool fullScreen);
void ShowWindow(WindowHandle window);
// Raises the window and asks for the focus.
void SetForegroundWindow(WindowHandle window);
void SetWindowCaption(WindowHandle window, const std::string& caption);
ScreenRect GetClientRectOnScreen(WindowHandle window);
bool HasFocus(WindowHandle window);
int32_t GetScreenWidth();
int32_t GetScreenHeight();

// The object slot of the window.
void SetWindowObject(WindowHandle window, void* object);
void* GetWindowObject(WindowHandle window);
// Replaces the window's procedure; returns the previous one.
WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure);
intptr_t CallWindowProcedure(WindowProcedure procedure, WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
// The system's default handling: WM_CLOSE destroys the window, SC_CLOSE
// closes it; every other message is answered 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes the window system's pending events into the queue.
void CollectEvents();
// Whether a message is waiting; never blocks.
bool PeekMessage();
// Takes the next message, waiting for one when none is queued. False for
// WM_QUIT, which comes once the queue is empty after PostQuitMessage.
bool GetMessage(WindowMessage& message);
// Runs the message's window procedure; messages of a destroyed window are
// dropped.
intptr_t DispatchMessage(const WindowMessage& message);
void PostMessage(WindowHandle window, uint32_t id, uintptr_t wParam, intptr_t lParam);
// After SIGTERM or SIGINT (which close every window, as the window
// system's quit does) the quit's code is kStoppedExitBase + the signal's
// number, as a shell reports a process a signal stopped.
constexpr int kStoppedExitBase = 128;
void PostQuitMessage(int exitCode);
// The character typed by the last dispatched key press.
uint8_t GetLastKeyCharacter();

void ShowCursor(bool show);
// Removes the cursor image while the pointer is over the window.
void HideCursorImage();
// Gives up the processor for a moment.
void YieldProcessor();

}  // namespace Platform
