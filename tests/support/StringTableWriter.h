#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds "STRv02.00.00" string tables: the records in the order given, then
// the voice and text strings in ascending id order, as the game's tables hold
// them. Lengths may be overridden to build damaged tables.
class CStringTableWriter {
public:
    struct CString {
        uint32_t id;
        std::string voice;
        std::string text;
        int32_t value = 0;
    };

    void Add(uint32_t id, std::string text, std::string voice = {}) { m_strings.push_back({id, voice, text}); }
    // Writes this text length in the record of id, whatever the text is.
    void SetTextLength(uint32_t id, uint32_t length) { m_lengths.push_back({id, length}); }
    // Writes this record count instead of the real one.
    void SetCount(uint32_t count) { m_count = count; m_countSet = true; }

    std::vector<uint8_t> Build() const;

private:
    std::vector<CString> m_strings;
    std::vector<std::pair<uint32_t, uint32_t>> m_lengths;
    uint32_t m_count = 0;
    bool m_countSet = false;
};
