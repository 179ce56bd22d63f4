#pragma once
// What the audio stand-in's rings share: the PCM formats they take, the two
// portions of a locked range, and sample values.
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

// PCM, 1 or 2 channels, 8 or 16 bits, 100..100000 Hz, a matching block align.
bool IsPlayablePcm(const WAVEFORMATEX* format);

// The range [offset, offset + bytes) of a ring of size bytes as one or two
// portions (the second from the ring's start). False when the range does not
// fit or needs a second portion that was not asked for.
bool SplitRingRange(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                    void** part2, uint32_t* bytes2);

// One sample of a frame at 16-bit scale; 8-bit samples are unsigned.
template <int Bits>
inline float PcmSample(const uint8_t* frame, int channel)
{
    if constexpr (Bits == 8)
        return float((int32_t(frame[channel]) - 128) * 256);
    else
        return float(int16_t(uint16_t(frame[channel * 2]) | uint16_t(frame[channel * 2 + 1]) << 8));
}

}  // namespace Platform
