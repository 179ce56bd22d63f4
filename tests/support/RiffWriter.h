#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Builds RIFF files chunk by chunk: the "RIFF" header with its form type,
// then the chunks in the order given, each followed by a pad byte when its
// size is odd. Sizes may be given falsely to make broken files.
class CRiffWriter {
public:
    explicit CRiffWriter(const std::string& formType = "WAVE") : m_formType(formType) {}

    // A chunk of id (4 characters) holding data; size, when given, is written
    // in place of the data's own.
    CRiffWriter& Chunk(const std::string& id, std::span<const uint8_t> data, int64_t size = -1);
    // A "fmt " chunk of size bytes (16 or more): the 16-byte PCM record, then
    // zeros.
    CRiffWriter& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16);
    CRiffWriter& Data(std::span<const uint8_t> pcm) { return Chunk("data", pcm); }

    std::vector<uint8_t> Build() const;

private:
    std::string m_formType;
    std::vector<uint8_t> m_body;
};

// A PCM WAV file: "fmt " then "data".
std::vector<uint8_t> MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, std::span<const uint8_t> pcm);
