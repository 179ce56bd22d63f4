#pragma once
#include "sound/Adpcm.h"

#include <cstdint>
#include <vector>

class CFileManager;

// The engine's APC reader: the sound library's reader callbacks over APC
// files read through the file manager. A static sound is read whole and
// decoded in one go; a stream reads and decodes the codes of each request.
// The output is 16-bit PCM. A file holding fewer codes than its header's
// sample count does not open as a static sound; a stream read decodes the
// codes it could read and leaves silence after them.
struct ApcReaderContext {
    uint32_t handle = 0;
    int32_t fileSize = 0;
    std::vector<uint8_t> data;  // static: the file image; stream: the buffer of one read
    uint16_t bits = 16;
    uint16_t channels = 1;
    AdpcmStreamState decoder;
    uint8_t savedHeader[kApcHeaderSize] = {};
    bool restart = false;
    // The file manager read through; the core's when null.
    CFileManager* files = nullptr;
};

int32_t ApcOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context);
// Decodes the whole sound; bytes may not exceed what the open announced.
int32_t ApcRead(void* buffer, uint32_t bytes, void* context);
int32_t ApcClose(void* context);
int32_t ApcStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                      void* context);
int32_t ApcStreamRead(void* buffer, uint32_t bytes, void* context);
// mode 1 from the start, 2 from the current position, 4 from the end: 1 when
// the file moved, 0 otherwise (and without a context); -1 for another mode.
int32_t ApcStreamSeek(int32_t offset, int32_t mode, void* context);
