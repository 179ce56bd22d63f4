#pragma once
// Message boxes of the libraries' version checks and of start-up questions.
// Until a window system is up (and in tests) the text goes to the debugger
// output instead, so nothing waits for a click nobody can give.
#include <functional>

namespace Platform {

constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_RETRYCANCEL = 5;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_SETFOREGROUND = 0x10000;

// The buttons a box answers with.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;

// The button chosen. A box nobody can answer (no window system, or a test's
// handler) is closed: Cancel where the box has it, else OK.
int MessageBoxA(const char* text, const char* caption, unsigned type);

// Tests see the boxes through a handler of their own; an empty one restores
// the normal box.
using MessageBoxHandler = std::function<void(const char* text, const char* caption, unsigned type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
// Tests that choose a button: the answer is the button chosen. It comes
// before the handler above; an empty one removes it.
using MessageBoxAnswerer = std::function<int(const char* text, const char* caption, unsigned type)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace Platform
