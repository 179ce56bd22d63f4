// Ogg Vorbis files from any bytes through our I/O functions and the file
// manager: opened, decoded a while, sought back, closed.
#include "files/FileManager.h"
#include "sound/OggReader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder()
{
    static const std::string folder = "/tmp/fuzz-ogg-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::atexit([] { std::filesystem::remove_all(folder); });
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = Folder();
    static CFileManager files;
    static bool ready = false;
    if (!ready) {
        files.SetRootPath(folder.c_str());
        files.SetDeveloperMode(true);
        ready = true;
    }
    if (std::FILE* f = std::fopen((folder + "/Fuzz.ogg").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    OggReaderContext context;
    context.files = &files;
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!OggStreamOpen("Fuzz.ogg", &bytes, &rate, &bits, &channels, &context))
        return 0;
    std::vector<uint8_t> buffer(4096);
    for (int i = 0; i < 16 && OggStreamRead(buffer.data(), uint32_t(buffer.size()), &context); ++i) {
    }
    OggStreamSeek(0, 1, &context);
    OggStreamRead(buffer.data(), 64, &context);
    OggClose(&context);
    return 0;
}
