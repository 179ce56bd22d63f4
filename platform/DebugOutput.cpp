/*
 * Writes debug text to standard error when an environment variable enables it.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

bool DebugOutputRequested(const char* value)
{
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void DebugOutput(const char* text)
{
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool enabled = DebugOutputRequested(std::getenv("ONDREL_DEBUG_OUTPUT"));
    if (enabled && text)
        std::fputs(text, stderr);
}

}  // namespace Platform
