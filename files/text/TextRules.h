#pragma once
// Where a line that does not fit may be broken. Positions point into one
// paragraph and step by whole characters of the process's code page.

class CTextFont;

class CTextRules {
public:
    explicit CTextRules(const CTextFont& font) : m_font(font) {}
    virtual ~CTextRules() = default;

    // overflow is the character after the first one that no longer fits.
    // Returns where the next line starts (the line ends just before it);
    // skipCount is how many characters the layout skips there. A result at
    // or before the line's start means the line has no break point.
    virtual const char* FindBreak(const char* paragraph, const char* overflow, int& skipCount) const = 0;

protected:
    const CTextFont& m_font;
};
