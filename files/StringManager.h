#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>

class CFileManager;

// The localized texts of the game by numeric id, each with the voice sound
// file that goes with it, from a "STRv02.00.00" table.
class CStringManager {
public:
    static constexpr size_t kMaxLength = 65535;

    struct CRecord {
        int32_t value = 0;
        uint32_t textLength = 0;
        uint32_t voiceLength = 0;
        std::string voice;
        std::string text;
    };

    virtual ~CStringManager() = default;

    // Adds the table of name to what is loaded. False for a missing file, a
    // wrong magic, a record count or a length the file cannot hold. A file that
    // ends before its record count loads as an empty table.
    bool Load(CFileManager& files, const char* name);
    // The same from the bytes of a table.
    bool Load(std::span<const uint8_t> bytes);
    // Empty for id 0 and for an id without record; valid until Clear or Load.
    const std::string& GetString(uint32_t id) const;
    bool GetStrings(uint32_t id, std::string& text, std::string& voice) const;
    void Clear() { m_records.clear(); }
    size_t GetCount() const { return m_records.size(); }

private:
    uint32_t m_headerValue = 0;
    std::map<uint32_t, CRecord> m_records;
};
