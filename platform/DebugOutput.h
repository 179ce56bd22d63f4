#pragma once

namespace Platform {

// The debugger output: standard error when ONDREL_DEBUG_OUTPUT asks for it,
// else nothing.
void DebugOutput(const char* text);

// Whether a value of ONDREL_DEBUG_OUTPUT turns the output on: any value but
// none, the empty one and "0".
bool DebugOutputRequested(const char* value);

}  // namespace Platform
