#pragma once
#include <cstdint>
#include <span>
#include <vector>

// An Ogg Vorbis file of interleaved 16-bit samples by the Vorbis encoder at
// quality (-0.1 .. 1.0), with a fixed stream serial number so the same
// samples always give the same bytes. Empty when the encoder refuses.
std::vector<uint8_t> EncodeOgg(std::span<const int16_t> samples, uint16_t channels, uint32_t rate,
                               float quality = 0.3f);
