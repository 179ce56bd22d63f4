#pragma once
#include <string>

namespace Platform {

// Ends the process with code after the static destructors and the exit
// handlers have run. Never returns.
[[noreturn]] void ExitProcess(int code);

// The full path of the running executable; empty when it cannot be found.
std::string ExecutablePath();

// The value of an environment variable; empty when it is not set.
std::string GetEnvironmentVariable(const std::string& name);

// Where a writable file that belongs in folder goes: folder/name when the
// folder is writable, else $XDG_DATA_HOME/ondrel/<name>
// (~/.local/share/ondrel when XDG_DATA_HOME is not set), the folder created.
std::string WritablePath(const std::string& folder, const std::string& name);

}  // namespace Platform
