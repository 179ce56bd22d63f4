#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace Platform {

void DebugOutput(const char* text)
{
    static const bool enabled = std::getenv("ONDREL_DEBUG_OUTPUT") != nullptr;
    if (enabled && text)
        std::fputs(text, stderr);
}

}  // namespace Platform
