// WAV files from any bytes through the FAST procedure and the file manager:
// opened static and streamed, read in pieces, sought.
#include "files/FileManager.h"
#include "sound/WavReader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Folder()
{
    static const std::string folder = "/tmp/fuzz-wav-" + std::to_string(getpid());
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
        InstallFastIOProc();
        ready = true;
    }
    if (std::FILE* f = std::fopen((folder + "/Fuzz.wav").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    for (const bool stream : {false, true}) {
        WavReaderContext context;
        context.files = &files;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        if (!(stream ? WavStreamOpen : WavOpen)("Fuzz.wav", &bytes, &rate, &bits, &channels, &context))
            continue;
        std::vector<uint8_t> buffer(4096);
        for (uint32_t at = 0; at < bytes && at < (1u << 20); at += uint32_t(buffer.size()))
            if (!WavRead(buffer.data(), uint32_t(buffer.size()), &context))
                break;
        WavStreamSeek(0, 1 + stream, &context);
        WavStreamSeek(-8, 4, &context);
        WavRead(buffer.data(), 8, &context);
        WavClose(&context);
    }
    return 0;
}
