#pragma once
#include "core/CommandArguments.h"

#include <cstdint>
#include <string>

// The argument text of a viewer command: "KEY=value" pairs read in the
// order the command expects them. Keys are matched byte for byte after any
// blanks; the first key that does not match, or a value that cannot be
// read, ends the reading, and every value not read keeps what the caller
// set as its default.
class CMediaViewer2Arguments {
public:
    // Words and free texts longer than this are cut.
    static constexpr size_t kWordLimit = 255;

    // Null reads as an empty text.
    explicit CMediaViewer2Arguments(const char* text) : m_in(text) {}

    // A word up to the next blank.
    CMediaViewer2Arguments& Word(const char* key, std::string& value);
    // A signed decimal number.
    CMediaViewer2Arguments& Number(const char* key, int32_t& value);
    // A decimal number taken as unsigned: "-1" reads as 0xFFFFFFFF.
    CMediaViewer2Arguments& Unsigned(const char* key, uint32_t& value);
    // "R=", "G=", "B=", "A=" (defaults 0, 0, 0, 255) as an ARGB colour; a
    // component outside 0..255 counts as 255.
    CMediaViewer2Arguments& Colour(uint32_t& colour);

    // Everything after the first "TEXT=", blanks included; empty without one.
    static std::string FreeText(const char* text);

private:
    CCommandArguments m_in;
};
