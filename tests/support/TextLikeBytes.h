#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes that compress the way game text and scripts do: words repeated at
// many distances, line ends, some noise. The same seed gives the same bytes.
std::vector<uint8_t> TextLikeBytes(size_t size, uint32_t seed);
