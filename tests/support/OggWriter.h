#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An Ogg Vorbis file of interleaved 16-bit samples by the Vorbis encoder at
// quality (-0.1 .. 1.0), with a fixed stream serial number so the same
// samples always give the same bytes, and the comment, if any, in its comment
// header. Empty when the encoder refuses.
std::vector<uint8_t> EncodeOgg(std::span<const int16_t> samples, uint16_t channels, uint32_t rate,
                               float quality = 0.3f, const std::string& comment = {});

// The file with the granule position of its last page set to granule (the
// page's checksum made anew): a file that claims more frames than it holds.
std::vector<uint8_t> RaiseLastGranule(std::vector<uint8_t> file, int64_t granule);
