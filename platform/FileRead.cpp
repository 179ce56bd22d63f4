/*
 * Positioned reads through pread, repeated until the request is met or the file ends.
 */
#include "platform/FileRead.h"

#include <cerrno>
#include <unistd.h>

namespace Platform {

bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t count, size_t& read)
{
    read = 0;
    const int fd = fileno(file);
    while (read < count) {
        // A single pread may bring less than asked, so each round goes on after the bytes already
        // read.
        const ssize_t n = pread(fd, static_cast<char*>(buffer) + read, count - read, static_cast<off_t>(offset + read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace Platform
