/*
 * Formats engine messages and sends them to the debugger output, a log file or both, as the
 * switches in the file's shared state decide. Logging must be enabled before CreateLog, which
 * otherwise returns without storing the path or the switches. CreateLog settles the path, empties
 * the file and writes the banner through LogMessage, which reopens the file for each message.
 */
#include "framework/Log.h"

#include "platform/DebugOutput.h"
#include "platform/Process.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

namespace {

bool g_loggingEnabled = false;
bool g_fileOutput = true;
bool g_debuggerOutput = true;
std::string g_logPath;
// Where the log was asked for and where it went, for the one warning a log
// that cannot be written gives.
std::string g_triedPaths;
bool g_warned = false;

constexpr size_t kMessageBufferSize = 65536;
constexpr size_t kMaxPathLength = 259;
const char kRule[] = "//=========================================//";

// A player who asked for the log must learn that there is none, once.
void WarnLogLost()
{
    if (g_warned)
        return;
    g_warned = true;
    std::fprintf(stderr, "The log cannot be written: tried %s\n", g_triedPaths.c_str());
    std::fflush(stderr);
}

}  // namespace

void SetLoggingEnabled(bool enabled) { g_loggingEnabled = enabled; }
bool IsLoggingEnabled() { return g_loggingEnabled; }

bool CreateLog(const char* path, bool fileOutput, bool debuggerOutput)
{
    if (!g_loggingEnabled)
        return true;
    g_debuggerOutput = debuggerOutput;
    // Without a path the debugger switch still takes effect, but no banner is written.
    if (!path || !*path) {
        g_fileOutput = false;
        return true;
    }
    // A path the original's 260-byte buffer could not hold is cut to it.
    const std::filesystem::path cut(std::string(path, std::min(std::char_traits<char>::length(path), kMaxPathLength)));
    g_logPath = Platform::WritablePath(cut.parent_path().string(), cut.filename().string());
    g_triedPaths = cut.string() == g_logPath ? g_logPath : cut.string() + " and " + g_logPath;
    // A new log may warn again, even if an earlier one already did.
    g_warned = false;
    // Opening with "w" empties the file, even when fileOutput is false. A failure is not reported
    // here; the first message that cannot be appended gives the warning.
    if (FILE* f = std::fopen(g_logPath.c_str(), "w"))
        std::fclose(f);
    g_fileOutput = fileOutput;

    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    // The text from ctime_r ends in a line feed, so LogMessage adds none to the date line.
    ctime_r(&now, date);
    LogMessage("%s", kRule);
    LogMessage("// Ondrel engine log                      =//");
    LogMessage("%s", kRule);
    LogMessage("// Debugging : %s", date);
    LogMessage("%s", kRule);
    return true;
}

std::string GetLogPath() { return g_loggingEnabled && g_fileOutput ? g_logPath : std::string(); }

void LogMessage(const char* format, ...)
{
    if (!g_loggingEnabled || !format || !*format)
        return;
    // On the heap, since 64 KB is a lot for the stack of an arbitrary caller.
    std::vector<char> buffer(kMessageBufferSize);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);  // cuts, never overruns
    va_end(args);
    const char* text = buffer.data();
    const size_t length = std::char_traits<char>::length(text);
    // Tested on the formatted text, so a message that lost its line feed by being cut gets one
    // back.
    const bool endsWithNewline = length > 0 && text[length - 1] == '\n';

    if (g_debuggerOutput) {
        Platform::DebugOutput(text);
        if (!endsWithNewline)
            Platform::DebugOutput("\n");
    }
    if (!g_fileOutput || g_logPath.empty())
        return;
    // Opening and closing for each message hands every line to the system at once, so earlier
    // lines survive a later crash.
    FILE* f = std::fopen(g_logPath.c_str(), "a+");
    if (!f) {
        WarnLogLost();
        return;
    }
    std::fprintf(f, "%s", text);
    if (!endsWithNewline)
        std::fputc('\n', f);
    std::fclose(f);
}
