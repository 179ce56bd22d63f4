/*
 * Converts case byte by byte in place or on a copy, and splits text one token per call.
 */
#include "framework/StringFunctions.h"

#include <cctype>

std::string ToUpper(std::string text)
{
    MakeUpper(text);
    return text;
}

std::string ToLower(std::string text)
{
    MakeLower(text);
    return text;
}

void MakeUpper(std::string& text)
{
    // The cast matters because toupper is undefined for negative values other than EOF.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

void MakeLower(std::string& text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

std::pair<std::string, int> Tokenize(const std::string& text, const std::string& delimiters, int start)
{
    if (start < 0 || size_t(start) > text.size())
        return {std::string(), -1};
    const size_t found = text.find_first_of(delimiters, size_t(start));
    if (found == std::string::npos)
        return {text.substr(size_t(start)), -1};
    // "a,b" from 0 gives "a" and 2; "a," gives "a" and -1, without a final empty token.
    const int next = found + 1 == text.size() ? -1 : int(found + 1);
    return {text.substr(size_t(start), found - size_t(start)), next};
}
