/*
 * Replaces, renames and tests files by name, leaving the final step to one file system operation
 * so that no half-done state shows under the target name.
 */
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool WriteFileReplacing(const std::string& path, std::string_view content)
{
    // Beside the target because rename cannot cross file systems; the process id keeps two
    // processes apart.
    const std::string temporary = path + ".new" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails on an
    // existing name just the same.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // Until here both names lead to the same file, so its content is reachable throughout.
    unlink(from.c_str());
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace Platform
