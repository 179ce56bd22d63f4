#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CFileManager;

// What the engine's sound readers share.

// The format a reader's open answers: data bytes, rate, bits, channels. Null
// out-values are skipped.
struct SoundReaderFormat {
    uint32_t dataBytes = 0;
    uint32_t rate = 0;
    uint32_t bits = 0;
    uint32_t channels = 0;

    // Writes the out-values and answers 1.
    int32_t Answer(uint32_t* outBytes, uint32_t* outRate, uint32_t* outBits, uint32_t* outChannels) const;
};

// Whether channels, bits and rate make PCM the engine plays: 1 or 2 channels,
// 8 or 16 bits, a rate above 0.
inline bool IsPlayablePcm(uint32_t channels, uint32_t bits, uint32_t rate)
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0;
}
// files, or the core's file manager when files is null (null without a core).
CFileManager* ReaderFiles(CFileManager*& files);
// Where a file name's extension begins (its dot), or npos; folders are
// separated by '\' or '/'.
size_t FindExtension(const std::string& name);
