#include "platform/LeakSuppressions.h"

namespace Platform {

int g_leakSuppressions = 0;

}  // namespace Platform

// The system's D-Bus library, started by SDL's video and audio subsystems,
// keeps its buffers until the process ends, and so does fontconfig for the
// font patterns cairo caches when pages are printed; leak checks of sanitised
// builds skip them. This is the program's one suppression list: add to it here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
