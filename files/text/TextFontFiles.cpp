/*
 * Copies a font file into the user's font folder and deletes it from there; both functions build
 * the path with InstalledPath, so removal finds what installation wrote.
 */
#include "files/text/TextFontFiles.h"

#include "platform/FreeTypeFont.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The installed copy: the font folder, then the file's name and extension
// (a name given with either kind of separator).
std::string InstalledPath(const char* path)
{
    const std::string folder = Platform::UserFontFolder();
    std::string name = path;
    if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // An empty result means there is no usable target; a path that ends in a separator leaves no
    // name.
    if (folder.empty() || name.empty() || name == "." || name == "..")
        return {};
    return folder + "/" + name;
}

}  // namespace

bool InstallFontFile(const char* path, bool registerFont, const char* valueName)
{
    if (!path || (registerFont && !valueName))
        return false;
    const std::string target = InstalledPath(path);
    std::error_code error;
    if (target.empty() ||
        !std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, error))
        return false;
    // registerFont only makes valueName mandatory; the copy is added as a font resource either
    // way.
    return Platform::AddFontResource(target);
}

bool RemoveFontFile(const char* path, const char* valueName)
{
    if (!path)
        return false;
    const std::string target = InstalledPath(path);
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and gives false when the file
    // does not exist.
    return !target.empty() && std::filesystem::remove(target, error);
}
