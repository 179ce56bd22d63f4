#pragma once
// Message boxes of the libraries' version checks and of start-up questions.
// Until a window system is up (and in tests) the text goes to the debugger
// output instead, so nothing waits for a click nobody can give.
#include <functional>

namespace Platform {

constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;

void MessageBoxA(const char* text, const char* caption, unsigned type);

// Tests see the boxes through a handler of their own; an empty one restores
// the normal box.
using MessageBoxHandler = std::function<void(const char* text, const char* caption, unsigned type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace Platform
