#pragma once
// The engine log: every failure line of the engine goes through LogMessage.
// Nothing is written unless the core has switched logging on ("LOG" = "1").

// Switches the whole log on or off; the core does this from its "LOG" option.
void SetLoggingEnabled(bool enabled);
bool IsLoggingEnabled();

// Starts the log file at path (emptied), writes the banner. Always true.
bool CreateLog(const char* path, bool fileOutput, bool debuggerOutput);

// printf-style; a missing final line feed is added. Messages longer than the
// 64 KB buffer are cut.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
