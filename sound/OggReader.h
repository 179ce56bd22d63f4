#pragma once
#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CFileManager;

// The engine's Ogg Vorbis reader: the sound library's reader callbacks over
// the Vorbis file decoder, which reads the compressed bytes from the file
// manager through the four I/O functions below. The output is 16-bit signed
// little-endian PCM. A file that does not open leaves no handle behind.
struct OggReaderContext {
    uint32_t handle = 0;  // file manager handle, 0 when none
    OggVorbis_File decoder{};
    bool decoderOpen = false;
    // A static sound, decoded whole at its open, and the bytes read of it.
    std::vector<uint8_t> pcm;
    size_t pcmRead = 0;
    // The file manager read through; the core's when null.
    CFileManager* files = nullptr;
};

int32_t OggOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context);
int32_t OggStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context);
// The static open decodes the whole sound and answers the bytes the decoder
// gave, at most what the file's last page claims; the stream open answers
// the claim.
// 1 when the decoder gave exactly bytes.
int32_t OggRead(void* buffer, uint32_t bytes, void* context);
int32_t OggStreamRead(void* buffer, uint32_t bytes, void* context);
// Mode 1 only (a position in the compressed data): offset, or 0 when the
// decoder cannot go there; -1 for another mode; 0 without a context.
int32_t OggStreamSeek(int32_t offset, int32_t mode, void* context);
int32_t OggClose(void* context);

// The decoder's I/O functions, the context as their source. Read sets errno
// to 0 when it read or reached the end, to 1 on an error.
size_t OggFileRead(void* buffer, size_t itemSize, size_t itemCount, void* source);
int OggFileSeek(void* source, ogg_int64_t offset, int origin);
int OggFileClose(void* source);
long OggFileTell(void* source);
