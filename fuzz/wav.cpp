// WAV files from any bytes through both readers: the engine's (the FAST
// procedure and the file manager, opened static and streamed) and the sound
// library's (a host file); read in pieces, sought.
#include "files/FileManager.h"
#include "sound/WavReader.h"
#include "sound/WaveFileReader.h"
#include "tests/support/SoundFiles.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CLooseDataFolder folder;
    CFileManager& files = folder.Files();
    static bool ready = false;
    if (!ready) {
        InstallFastIOProc();
        ready = true;
    }
    folder.Write("Fuzz.wav", {data, size});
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
    WaveReaderContext wave;
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    if (WaveFileOpen(folder.File("Fuzz.wav").c_str(), &bytes, &rate, &bits, &channels, &wave)) {
        std::vector<uint8_t> buffer(std::min<uint32_t>(bytes, 1u << 20));
        WaveFileRead(buffer.data(), uint32_t(buffer.size()), &wave);
        WaveFileSeek(-8, 4, &wave);
    }
    WaveFileClose(&wave);
    return 0;
}
