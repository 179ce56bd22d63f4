#pragma once

namespace Platform {

// The debugger output: standard error when ONDREL_DEBUG_OUTPUT is set, else nothing.
void DebugOutput(const char* text);

}  // namespace Platform
