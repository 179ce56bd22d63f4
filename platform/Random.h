#pragma once
#include <cstdint>

namespace Platform {

// The one random generator of the engine and the scripts, with the C run-time
// arithmetic of the original platform, so that a seed replays the same values.
constexpr int kRandomMax = 0x7FFF;

// Before any seed the generator behaves as seeded with 1.
void SeedRandom(uint32_t seed);
// 0..kRandomMax.
int Random();

}  // namespace Platform
