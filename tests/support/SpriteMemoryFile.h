#pragma once
#include <cstdint>
#include <span>

#include "items/spr/SprLibrary.h"

// Starts the sprite library on a 32-bit layout (or the one given) with file
// callbacks that serve one file from memory under any name: fuzz targets and
// benchmarks load sprites without a file manager.
class CSpriteMemoryFile {
public:
    explicit CSpriteMemoryFile(SprPixelLayout layout = {2, 16, 0, 8, 0, 0, 0});
    ~CSpriteMemoryFile();
    CSpriteMemoryFile(const CSpriteMemoryFile&) = delete;
    CSpriteMemoryFile& operator=(const CSpriteMemoryFile&) = delete;

    void Serve(std::span<const uint8_t> bytes) { m_bytes = bytes; }

private:
    static uint32_t Open(const char*, void* context);
    static uint32_t Read(uint32_t handle, void* buffer, uint32_t count, void* context);
    static void Close(uint32_t, void*) {}

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
};
