#pragma once
#include "files/text/TextRules.h"

// Breaks at runs of separators and tabs, except just before a "!", ":" or
// "?" so that such a mark stays with its word.
class CTextWesternRules : public CTextRules {
public:
    using CTextRules::CTextRules;
    const char* FindBreak(const char* paragraph, const char* overflow, int& skipCount) const override;

private:
    bool IsBlank(char c) const;
};
