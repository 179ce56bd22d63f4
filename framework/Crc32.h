#pragma once
#include <cstddef>
#include <cstdint>

// The standard reflected CRC-32 (polynomial 0xEDB88320, initial register and
// final complement 0xFFFFFFFF). A null pointer gives 0.
uint32_t Crc32(const void* data, size_t size);
// Of a zero-terminated text without its terminator.
uint32_t Crc32(const char* text);
