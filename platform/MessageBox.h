#pragma once
// Message boxes of the libraries' version checks and of start-up questions.
// Until a window system is up (and in tests) the text goes to the debugger
// output instead, so nothing waits for a click nobody can give.

namespace Platform {

constexpr unsigned MB_OK = 0;

void MessageBoxA(const char* text, const char* caption, unsigned type);

}  // namespace Platform
