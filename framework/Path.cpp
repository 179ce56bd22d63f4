/*
 * Splits and joins path strings by searching for the last separator or dot, without touching the
 * file system. FileName and Directory cut at the same point, so Directory followed by FileName
 * gives the original path back.
 */
#include "framework/Path.h"

namespace {

constexpr const char* kSeparators = "/\\";

size_t LastSeparator(const std::string& path) { return path.find_last_of(kSeparators); }

}  // namespace

std::string CPath::FileName(const std::string& path)
{
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string CPath::Directory(const std::string& path)
{
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string CPath::Extension(const std::string& path)
{
    const std::string name = FileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CPath::RemoveExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t separator = LastSeparator(path);
    // A dot before the last separator belongs to a folder name: "a.b/c" stays whole, while
    // "a/c.txt" gives "a/c".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return path;
    return path.substr(0, dot);
}

std::string CPath::Join(const std::string& folder, const std::string& name)
{
    // The empty test must come first, because back() on an empty string is undefined.
    if (folder.empty() || std::string(kSeparators).find(folder.back()) != std::string::npos)
        return folder + name;
    return folder + "/" + name;
}
