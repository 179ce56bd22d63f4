#pragma once
#include <string>
#include <utility>

// Case conversion by the C library's toupper/tolower under the current locale.
std::string ToUpper(std::string text);
std::string ToLower(std::string text);
void MakeUpper(std::string& text);
void MakeLower(std::string& text);

// The token that starts at start and ends before the first of delimiters, and
// where the next token starts: -1 when no delimiter follows or the delimiter
// was the last character. A start of -1 (or past the end) gives "" and -1.
std::pair<std::string, int> Tokenize(const std::string& text, const std::string& delimiters, int start);
