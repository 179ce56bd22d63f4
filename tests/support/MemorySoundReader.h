#pragma once
// A sound reader over bytes in memory, in the library's reader-callback form:
// a 44-byte header, then the PCM data. Counts its calls; can be told to fail.
#include <cstdint>
#include <vector>

namespace TestSupport {

struct CMemorySoundReader {
    static constexpr int32_t kHeaderBytes = 44;

    std::vector<uint8_t> pcm;
    uint32_t rate = 22050;
    uint32_t bits = 16;
    uint32_t channels = 2;
    bool failOpen = false;
    int32_t failReadAfter = -1;  // reads that succeed before every later one fails; -1 never
    int32_t opens = 0;
    int32_t closes = 0;
    int32_t reads = 0;
    int32_t seeks = 0;
    int64_t position = 0;  // in the "file", header included

    CMemorySoundReader() = default;
    CMemorySoundReader(std::vector<uint8_t> data, uint32_t rate, uint32_t bits, uint32_t channels)
        : pcm(std::move(data)), rate(rate), bits(bits), channels(channels)
    {
    }
    bool IsOpen() const { return opens > closes; }

    static int32_t Open(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                        void* user);
    static int32_t Read(void* target, uint32_t bytes, void* user);
    static int32_t Seek(int32_t offset, int32_t mode, void* user);
    static int32_t Close(void* user);
};

}  // namespace TestSupport
