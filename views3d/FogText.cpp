/*
 * Parses a blank-separated text into fog settings. ReadFogText moves one position through the
 * text, NextField cuts out each field and ReadNumber converts it. The numbers wait in a local
 * array until all five are good, which is what leaves the caller's struct untouched on failure.
 */
#include "views3d/FogText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kNumbers = 5;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next blank-separated field of text from position; empty at the end.
std::string_view NextField(std::string_view text, size_t& position)
{
    while (position < text.size() && IsBlank(text[position]))
        ++position;
    const size_t start = position;
    while (position < text.size() && !IsBlank(text[position]))
        ++position;
    return text.substr(start, position - start);
}

bool ReadNumber(std::string_view field, float& value)
{
    if (field.empty())
        return false;
    // strtof needs a terminated string, which a view into the text does not promise.
    const std::string copy(field);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    // The whole field must be consumed, so "1.5x" fails.
    return end == copy.c_str() + copy.size();
}

uint32_t ColourByte(float value)
{
    if (std::isnan(value))
        return 255;
    const float truncated = std::trunc(value);
    // Tested after truncation, so -0.5 gives 0 and 255.9 gives 255.
    if (truncated < 0.0f || truncated > 255.0f)
        return 255;
    return uint32_t(truncated);
}

}  // namespace

bool ReadFogText(std::string_view text, CFogText& fog)
{
    size_t position = 0;
    if (NextField(text, position) != "fog")
        return false;
    float numbers[kNumbers] = {};
    for (float& number : numbers)
        if (!ReadNumber(NextField(text, position), number))
            return false;
    fog.start = numbers[0];
    fog.end = numbers[1];
    fog.color = 0xFF000000u | ColourByte(numbers[2]) << 16 | ColourByte(numbers[3]) << 8 | ColourByte(numbers[4]);
    return true;
}
