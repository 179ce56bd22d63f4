#include "platform/LeakSuppressions.h"

namespace Platform {

int g_leakSuppressions = 0;

}  // namespace Platform

// The system's D-Bus library, started by SDL's video and audio subsystems,
// keeps its buffers until the process ends, and so does fontconfig for the
// font patterns cairo caches when pages are printed; leak checks of sanitised
// builds skip them. This is the program's one suppression list: add to it here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

// The sanitizer runtime's dynamic-TLS interceptor takes a heap block that
// happens to start 16 bytes into a page for an old C library's TLS header and
// reads the words before it as a block address; the leak check's tracer then
// dies on that address ("Tracer caught signal 11") at exit, after the program
// has run cleanly. The GL driver's dynamic TLS makes that likely enough to fail
// whole runs, so the interceptor stays off.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
