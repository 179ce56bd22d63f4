#pragma once
#include "platform/Mmio.h"
#include "sound/SoundReaderFormat.h"

#include <cstdint>
#include <string>

class CFileManager;

// The engine's WAV reader: the sound library's reader callbacks over RIFF
// files read through the "FAST" I/O procedure, which takes the bytes from the
// file manager (loose files and archive entries alike).
//
// Only PCM (format tag 1) with 1 or 2 channels, 8 or 16 bits and a rate above
// 0 opens. A "fmt " chunk under 16 bytes fails; a longer one than the format
// record is read up to the record and the rest skipped.

// The format record as stored in the file.
struct WavFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint8_t spare[8] = {};
};
constexpr uint32_t kWavFormatRecordSize = 24;
constexpr uint32_t kWavFormatMinimumSize = 16;

// The RIFF chunk, the current chunk, the "fmt " and "data" sizes and the
// format record of a WAV file being read.
struct WaveChunks {
    Platform::MmioChunkInfo riff;
    Platform::MmioChunkInfo chunk;
    int32_t formatSize = 0;
    int32_t dataSize = 0;  // the bytes of "data" the file holds
    WavFormat format;

    // The open callback's out-values; 1.
    int32_t Answer(uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels) const;
};

// Descends into the RIFF "WAVE" chunk, reads "fmt " (16 bytes at least, at
// most longestFormat; a longer one than the record is read up to the record)
// and stops at the first byte of "data". True for playable PCM with data.
// A "data" chunk that claims more than the file holds gives what it holds.
bool ReadWaveChunks(Platform::MmioHandle file, WaveChunks& chunks, uint32_t longestFormat);

struct WavReaderContext {
    Platform::MmioHandle file = nullptr;
    WaveChunks chunks;
    // The file manager the FAST procedure reads through; the core's when null.
    CFileManager* files = nullptr;
};

// Reader callbacks; 1 on success, 0 on failure unless said.
int32_t WavOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context);
int32_t WavStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context);
// 1 when exactly bytes came.
int32_t WavRead(void* buffer, uint32_t bytes, void* context);
int32_t WavStreamRead(void* buffer, uint32_t bytes, void* context);
// mode 1 from the start, 2 from the current position, 4 from the end: the
// new position, -1 on failure or for another mode; 0 without a context.
int32_t WavStreamSeek(int32_t offset, int32_t mode, void* context);
int32_t WavClose(void* context);

// The FAST procedure is installed while its use count is above 0.
void InstallFastIOProc();
void RemoveFastIOProc();
int32_t GetFastIOProcUses();
// "wav\Door.wav" -> "wav\Door.FAST+wav": drive and folder kept.
std::string MakeFastName(const char* name);
intptr_t FastIOProc(Platform::MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2);
