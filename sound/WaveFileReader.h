#pragma once
#include "platform/Mmio.h"
#include "sound/WavReader.h"

#include <cstdint>
#include <string>

class CBigFileManager;

// The sound library's own WAV reader: reader callbacks over RIFF files opened
// by name, either as host files or, once a big-file source is set, inside that
// archive through the "VBFM" I/O procedure ("sound\a.wav" then opens as
// "sound\a.VBFM+wav"). "fmt " chunks of 16 to 20 bytes are read, longer ones
// refused; only playable PCM opens.

constexpr uint32_t kWaveFormatBlockSize = 20;

struct WaveReaderContext {
    Platform::MmioHandle file = nullptr;
    WaveChunks chunks;
    void* manager = nullptr;            // the sound library manager that loads through it
    CBigFileManager* source = nullptr;  // the big-file source remembered at the first open
    int32_t firstOpen = 1;
};

// The process-wide big-file source (null: host files); changes and the opens
// that swap it for a moment are serialised.
void SetWaveBigFileSource(CBigFileManager* source);
CBigFileManager* GetWaveBigFileSource();
// The name mmio is given: unchanged without a source, "x.VBFM+ext" with one.
std::string MakeMmioName(const char* name);

int32_t WaveFileOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                     void* context);
// 1 when exactly bytes came.
int32_t WaveFileRead(void* buffer, uint32_t bytes, void* context);
// mode 1 from the start, 2 from the current position, 4 from the end: the new
// position; -1 for another mode or a failure.
int32_t WaveFileSeek(int32_t offset, int32_t mode, void* context);
int32_t WaveFileClose(void* context);

// The VBFM procedure: installed by every sound library manager, removed by its
// destructor; it stays while any manager exists. False when mmio refuses or,
// for the removal, when it was not installed.
bool InstallVBFMProc();
bool RemoveVBFMProc();
int32_t GetVBFMProcUses();
intptr_t VBFMIOProc(Platform::MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2);
