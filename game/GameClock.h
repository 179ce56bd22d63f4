#pragma once
#include <cstdint>

// Milliseconds from an earlier reading of the game's clock to a later one,
// in unsigned 32-bit arithmetic so a wrap of the counter is harmless; a
// clock that stepped back counts as no time at all.
inline uint32_t ElapsedSince(int32_t earlier, int32_t now)
{
    const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(earlier);
    return static_cast<int32_t>(elapsed) < 0 ? 0u : elapsed;
}
