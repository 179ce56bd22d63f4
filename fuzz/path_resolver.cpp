// Names from data resolved under a root: nothing may leave it.
#include "platform/PathResolver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The process id in the name keeps fuzzers running side by side out of each other's tree.
const std::filesystem::path& RootPath()
{
    static const std::filesystem::path root = "/tmp/ondrel-fuzz-root-" + std::to_string(getpid());
    return root;
}

std::string MakeRoot()
{
    const std::filesystem::path& root = RootPath();
    // atexit takes a plain function, so the lambda captures nothing and asks RootPath() again. The
    // static path was built before this registration, so it is destroyed only after the handler
    // has run.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(RootPath(), error);
    });
    std::filesystem::create_directories(root / "Scp");
    std::filesystem::create_directories(root / "Datas" / "Level1");
    std::ofstream(root / "Scp" / "Global.scp");
    std::ofstream(root / "Datas" / "Level1" / "Decor.lvl");
    return root.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = MakeRoot();
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto resolved = Platform::ResolvePath(root, name);
    if (!resolved)
        return 0;
    if (resolved->compare(0, root.size(), root) != 0)
        __builtin_trap();
    const std::string rest = resolved->substr(root.size());
    // The prefix test alone would pass a sibling folder: with root "/tmp/r-12", the result
    // "/tmp/r-123/x" leaves "3/x", which is caught here by its missing slash.
    if (!rest.empty() && rest[0] != '/')
        __builtin_trap();
    for (const std::filesystem::path& part : std::filesystem::path(rest))
        if (part == "..")
            __builtin_trap();
    return 0;
}
