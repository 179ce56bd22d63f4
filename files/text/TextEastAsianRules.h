#pragma once
#include "files/text/TextRules.h"

#include <cstdint>
#include <span>

// Rules of Japanese, Chinese and Korean text: a line may break between any
// two characters, but opening marks never end a line and closing marks never
// start one; some marks may hang past the right edge. A table entry is a
// character code in the rules' code page (a byte, or lead * 256 + trail).
class CTextEastAsianRules : public CTextRules {
public:
    struct Tables {
        std::span<const uint16_t> hanging;
        std::span<const uint16_t> notAtLineEnd;
        std::span<const uint16_t> notAtLineStart;
    };

    CTextEastAsianRules(const CTextFont& font, const Tables& tables) : CTextRules(font), m_tables(tables) {}
    const char* FindBreak(const char* paragraph, const char* overflow, int& skipCount) const override;

private:
    static bool Matches(std::span<const uint16_t> table, const char* at);

    Tables m_tables;
};

class CTextJapaneseRules : public CTextEastAsianRules {
public:
    explicit CTextJapaneseRules(const CTextFont& font);
};

class CTextSimplifiedChineseRules : public CTextEastAsianRules {
public:
    explicit CTextSimplifiedChineseRules(const CTextFont& font);
};

class CTextTraditionalChineseRules : public CTextEastAsianRules {
public:
    explicit CTextTraditionalChineseRules(const CTextFont& font);
};

class CTextKoreanRules : public CTextEastAsianRules {
public:
    explicit CTextKoreanRules(const CTextFont& font);
};
