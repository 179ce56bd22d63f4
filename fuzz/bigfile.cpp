// An archive from any bytes: the header and directory tree, then a few entries
// opened, read and sought. An even first byte puts a valid header before the
// rest, so that most runs reach the tree.
#include "files/bigfile/BigFileManager.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process, removed when the process ends.
std::string ArchivePath()
{
    static const std::string path = "/tmp/fuzz-bigfile-" + std::to_string(getpid()) + ".bf";
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

void WriteArchive(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size && !(data[0] & 1)) {
        const uint8_t header[32] = {'R', 'i', 'v', 'a', 'R', 'E', ' ', '-', ' ', '2', '.', '0', '2', '.', '0', 0x1A,
                                    0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0};
        std::fwrite(header, 1, sizeof header, f);
    }
    if (size)
        std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ArchivePath();
    Platform::SetMessageBoxHandler([](const char*, const char*, unsigned) {});
    WriteArchive(path, data, size);
    CBigFileManager archive;
    archive.Initialize(kBigFileLibraryVersion);
    if (!archive.OpenArchive(path))
        return 0;
    uint8_t buffer[512];
    for (const char* name : {"a", "B", "a\\b", "\\a\\B\\c", "ab"}) {
        int handle = 0;
        if (!archive.OpenFile(name, handle, kBigFileBinary))
            continue;
        size_t read = 0;
        for (int i = 0; i < 8 && archive.ReadFile(handle, buffer, sizeof buffer, &read) && read; ++i) {
        }
        archive.SeekFile(handle, 1, 0);
        archive.ReadFile(handle, buffer, 3, &read);
        archive.CloseFile(handle);
    }
    return 0;
}
