/*
 * Runs the program from its entry point to process exit. WinMain joins the arguments into one
 * command line, splits it again by this code's own rules and passes the result to ApplicationMain,
 * which publishes it for the argument accessors, then calls the initialize callback, the task list
 * and the terminate callback. Callbacks have to be set before the step that uses them.
 */
#include "framework/Application.h"

#include "framework/TaskList.h"
#include "platform/Process.h"

namespace {

// A local static is built on first use, so a callback can be set even from another file's static
// initialisation.
CApplicationCallback& InitializeSlot()
{
    static CApplicationCallback slot;
    return slot;
}

CApplicationCallback& TerminateSlot()
{
    static CApplicationCallback slot;
    return slot;
}

CExceptionCallback& ExceptionSlot()
{
    static CExceptionCallback slot;
    return slot;
}

int g_argumentCount = 0;
char** g_arguments = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& line, size_t pos)
{
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    return pos;
}

std::string QuoteArgument(const std::string& argument)
{
    // Quotes keep an argument with blanks in one piece when the line is split again, and keep an
    // empty one from vanishing.
    const bool needsQuotes = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    return needsQuotes ? "\"" + argument + "\"" : argument;
}

}  // namespace

void CApplication::ApplicationMain(int argumentCount, char** arguments)
{
    g_argumentCount = argumentCount;
    g_arguments = arguments;
    // An exception from the initialize callback or the tasks skips the steps after it, including
    // the terminate callback; the process then still exits with code 0.
    try {
        if (InitializeSlot())
            InitializeSlot()(*this);
        CTaskList::Instance().Run();
        if (TerminateSlot())
            TerminateSlot()(*this);
    } catch (const std::exception& error) {
        if (ExceptionSlot())
            ExceptionSlot()(error);
    }
    Platform::ExitProcess(0);
}

// Leaves at once from wherever it is called, without returning to the task list; the terminate
// callback runs first.
void CApplication::TerminateApplication(int exitCode)
{
    if (TerminateSlot())
        TerminateSlot()(*this);
    Platform::ExitProcess(exitCode);
}

void SetInitializeCallback(CApplicationCallback callback) { InitializeSlot() = std::move(callback); }
void SetTerminateCallback(CApplicationCallback callback) { TerminateSlot() = std::move(callback); }
void SetExceptionCallback(CExceptionCallback callback) { ExceptionSlot() = std::move(callback); }
const CApplicationCallback& GetInitializeCallback() { return InitializeSlot(); }
const CApplicationCallback& GetTerminateCallback() { return TerminateSlot(); }
const CExceptionCallback& GetExceptionCallback() { return ExceptionSlot(); }

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> arguments;
    size_t pos = SkipBlanks(line, 0);
    while (pos < line.size()) {
        std::string argument;
        if (line[pos] == '"') {
            const size_t close = line.find('"', pos + 1);
            // A quote that is never closed takes in the rest of the line.
            const size_t end = close == std::string::npos ? line.size() : close;
            argument.assign(line, pos + 1, end - pos - 1);
            pos = close == std::string::npos ? end : SkipBlanks(line, close + 1);
        } else {
            // Quotes inside an unquoted argument are dropped: a "b c" d"e splits into a, b c and
            // de.
            for (; pos < line.size() && !IsBlank(line[pos]); ++pos)
                if (line[pos] != '"')
                    argument += line[pos];
            pos = SkipBlanks(line, pos);
        }
        // Arguments beyond the limit are still parsed but not kept.
        if (arguments.size() < kMaxArguments)
            arguments.push_back(std::move(argument));
    }
    return arguments;
}

int WinMain(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine += (i ? " " : "") + QuoteArgument(argv[i]);

    // Kept for the life of the process: the accessors hand out these strings.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    arguments = SplitCommandLine(commandLine);
    // Pointers are taken only once the vector is complete, since growing it could move the strings
    // they point into.
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // Closes the array as is usual for argv; the count passed on leaves it out.
    pointers.push_back(nullptr);
    CApplication().ApplicationMain(int(arguments.size()), pointers.data());
}

int GetArgumentCount() { return g_argumentCount; }

int FindArgument(const std::string& name)
{
    // Compares whole arguments, case included, and starts at index 0, so the program's own name
    // can match.
    for (int i = 0; i < g_argumentCount; ++i)
        if (name == g_arguments[i])
            return i;
    return -1;
}

std::string GetArgument(int index)
{
    // An index out of range gives an empty string, the same as an empty argument.
    if (index < 0 || index >= g_argumentCount)
        return {};
    return g_arguments[index];
}

std::string GetEnvironmentString(const std::string& name) { return Platform::GetEnvironmentVariable(name); }
