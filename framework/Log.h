#pragma once
#include <iosfwd>
#include <string>

// The engine log: every failure line of the engine goes through LogMessage.
// Nothing is written unless the core has switched logging on ("LOG" = "1").

// Switches the whole log on or off; the core does this from its "LOG" option.
void SetLoggingEnabled(bool enabled);
bool IsLoggingEnabled();

// Starts the log file at path (emptied), writes the banner. Always true.
// When path's folder cannot be written the file goes to the user's data folder
// (Platform::WritablePath) under the same name.
bool CreateLog(const char* path, bool fileOutput, bool debuggerOutput);

// The file the log goes to; empty while there is none.
std::string GetLogPath();

// printf-style; a missing final line feed is added. Messages longer than the
// 64 KB buffer are cut.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The debug trace: short notes of the window and the loaders. Each line
// reaches the trace function as one text; until one is installed (or after a
// null one) the text goes to the debugger output.
using TraceFunction = void (*)(const char* text);
extern std::ostream DebugTrace;

// Installs function and returns the one it replaces.
TraceFunction SetTraceFunction(TraceFunction function);
TraceFunction GetTraceFunction();

// printf-style; texts longer than 511 characters are cut.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
