#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The arguments of an engine text command, read in order as blank-separated
// words and decimal numbers. A missing or malformed field reads as 0 or ""
// and so does every field after it.
class CCommandArguments {
public:
    // Null reads as "".
    explicit CCommandArguments(const char* text) : m_text(text ? text : "") {}

    // The next run of non-blank characters.
    std::string Word();
    // An optional sign and decimal digits; the digits run stops at the first
    // other character, which the next field starts with. Clamped to int32.
    int32_t Number();
    // The key, byte for byte, after any blanks; when the text goes on
    // otherwise nothing more is read.
    bool Key(std::string_view key);
    // The whole argument text, whatever was read.
    const std::string& Whole() const { return m_text; }
    bool Ok() const { return m_ok; }

private:
    void SkipBlanks();

    std::string m_text;
    size_t m_position = 0;
    bool m_ok = true;
};
