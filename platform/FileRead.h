#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Platform {

// Reads up to count bytes of file at offset without moving the file's own
// position, so that several readers may share one open file. Fewer bytes come
// only at the end of the file; false on an error.
bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t count, size_t& read);

}  // namespace Platform
