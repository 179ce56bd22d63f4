/*
 * Checks a wave format against the playable PCM limits and turns a byte range that may wrap around
 * a ring into plain pointer and length portions.
 */
#include "platform/PcmRing.h"

#include <algorithm>

namespace Platform {

bool IsPlayablePcm(const WAVEFORMATEX* format)
{
    return format && format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels >= 1 && format->nChannels <= 2 &&
           (format->wBitsPerSample == 8 || format->wBitsPerSample == 16) &&
           format->nSamplesPerSec >= DSBFREQUENCY_MIN && format->nSamplesPerSec <= DSBFREQUENCY_MAX &&
           format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

bool SplitRingRange(uint8_t* ring, uint32_t size, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                    void** part2, uint32_t* bytes2)
{
    // Comparing with size - offset avoids the overflow that offset + bytes could have; the first
    // test keeps the subtraction from wrapping.
    if (offset >= size || bytes == 0 || bytes > size || (bytes > size - offset && !part2))
        return false;
    *part1 = ring + offset;
    *bytes1 = std::min(bytes, size - offset);
    if (part2) {
        // With size 100, offset 80 and bytes 50, part1 gets 20 bytes and part2 the other 30.
        const uint32_t rest = bytes - *bytes1;
        *part2 = rest ? ring : nullptr;
        if (bytes2)
            *bytes2 = rest;
    }
    return true;
}

}  // namespace Platform
