// Ogg Vorbis files from any bytes through our I/O functions and the file
// manager: opened, decoded a while, sought back, closed.
#include "files/FileManager.h"
#include "sound/OggReader.h"
#include "tests/support/SoundFiles.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CLooseDataFolder folder;
    CFileManager& files = folder.Files();
    folder.Write("Fuzz.ogg", {data, size});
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
