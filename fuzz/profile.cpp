// The INI reader and writer on arbitrary file contents.
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/ondrel-fuzz-profile-" + std::to_string(getpid()) + ".ini";
    // Opening with "wb" empties the file, so nothing from the run before is left in it.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    for (const char* key : {"LOG", "PATH", "", "a"})
        if (Platform::GetProfileString("OPTION", key, "d", path).size() > 259)
            __builtin_trap();
    Platform::WriteProfileString("OPTION", "LOG", "1", path);
    // Written in upper case and asked for in lower case: the value must come back whatever the
    // case of the names and whatever the file held before.
    if (Platform::GetProfileString("option", "log", "", path) != "1")
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
