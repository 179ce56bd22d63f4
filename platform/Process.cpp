/*
 * Wraps process exit, the executable's path and environment lookups, and picks a folder that a
 * file can be written to.
 */
#include "platform/Process.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Platform {

void ExitProcess(int code) { std::exit(code); }

std::string ExecutablePath()
{
    std::error_code error;
    // The overload with an error code reports failure without throwing; callers then get an empty
    // string.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string GetEnvironmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // An unset variable and an empty one look the same to callers, and WritablePath treats both as
    // absent.
    return value ? value : "";
}

std::string WritablePath(const std::string& folder, const std::string& name)
{
    const std::string dir = folder.empty() ? "." : folder;
    // A folder that is missing or not writable sends the file to the user's data folder instead.
    if (access(dir.c_str(), W_OK) == 0)
        return (std::filesystem::path(dir) / name).string();
    std::filesystem::path data = GetEnvironmentVariable("XDG_DATA_HOME");
    if (data.empty())
        data = std::filesystem::path(GetEnvironmentVariable("HOME")) / ".local" / "share";
    data /= "ondrel";
    std::error_code error;
    std::filesystem::create_directories(data, error);
    return (data / name).string();
}

}  // namespace Platform
