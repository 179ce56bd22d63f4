/*
 * Checks that the folder is a directory and gives the last named component of its path as the
 * label.
 */
#include "platform/Volume.h"

#include <filesystem>
#include <system_error>

namespace Platform {

bool GetVolumeLabel(const std::string& folder, std::string& label)
{
    label.clear();
    if (folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path path(folder);
    // The error_code overload reports failures as false instead of throwing.
    if (!std::filesystem::is_directory(path, error))
        return false;
    // "/media/disc/" names its folder "disc" too.
    label = (path.has_filename() ? path : path.parent_path()).filename().string();
    return true;
}

}  // namespace Platform
