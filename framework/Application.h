#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

class CApplication;
using CApplicationCallback = std::function<void(CApplication&)>;
using CExceptionCallback = std::function<void(const std::exception&)>;

// The process as the framework runs it: the initialise callback, the main loop
// of the scheduler, the terminate callback, then exit. Carries no data; any
// instance will do.
class CApplication {
public:
    // Keeps the arguments for the accessors below, runs the callbacks around
    // CTaskList::Run and ends the process with code 0. A standard exception
    // that escapes goes to the exception callback (not the terminate one) and
    // the process still ends with code 0.
    [[noreturn]] void ApplicationMain(int argumentCount, char** arguments);

    // Runs the terminate callback, then ends the process with exitCode.
    [[noreturn]] void TerminateApplication(int exitCode);
};

// The three callback slots; setting one stores a copy, an empty callback
// clears the slot. An empty slot is skipped.
void SetInitializeCallback(CApplicationCallback callback);
void SetTerminateCallback(CApplicationCallback callback);
void SetExceptionCallback(CExceptionCallback callback);
const CApplicationCallback& GetInitializeCallback();
const CApplicationCallback& GetTerminateCallback();
const CExceptionCallback& GetExceptionCallback();

// At most this many arguments are kept; the rest of a command line is dropped.
constexpr size_t kMaxArguments = 256;

// Splits a command line into arguments: blanks and tabs separate them, a
// double quote at the start of an argument groups up to the next one, and
// quotes inside an unquoted argument are left out.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The process entry: joins argv into one command line (quoting arguments that
// need it), splits it and runs ApplicationMain. Never returns.
int WinMain(int argc, char** argv);

// The arguments kept by ApplicationMain.
int GetArgumentCount();
// Index of the first argument equal to name (case-sensitive), or -1.
int FindArgument(const std::string& name);
// Empty when index is not a valid argument index.
std::string GetArgument(int index);
// Empty when the variable is not set.
std::string GetEnvironmentString(const std::string& name);
