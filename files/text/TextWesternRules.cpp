/*
 * Looks backwards from the overflow for the nearest run of blanks where a line can end, passing
 * over one run if a closing mark follows.
 */
#include "files/text/TextWesternRules.h"

#include "files/text/TextFont.h"
#include "platform/CodePage.h"

using Platform::CharNext;
using Platform::CharPrev;

bool CTextWesternRules::IsBlank(char c) const { return c == m_font.separator || c == m_font.tab; }

const char* CTextWesternRules::FindBreak(const char* paragraph, const char* overflow, int& skipCount) const
{
    skipCount = 0;
    if (overflow <= paragraph)
        return paragraph;
    const char* r = CharPrev(paragraph, overflow);

    const char* mark = r;
    while (*mark != 0 && *mark == m_font.separator)
        mark = CharNext(mark);
    bool keepWithMark = *mark == '!' || *mark == ':' || *mark == '?';

    // With a space as separator and the "!" of "oh no !" not fitting, the blank before the mark is
    // passed over and the one after "oh" is returned, with skipCount 1.
    while (r != paragraph) {
        for (const char blank : {m_font.separator, m_font.tab}) {
            if (*r != blank)
                continue;
            const char* runFirst = r;
            while (IsBlank(*r)) {
                if (!keepWithMark)
                    ++skipCount;
                // Remembered before stepping back, because r ends up on the character before the
                // run.
                runFirst = r;
                if (r == paragraph)
                    break;
                r = CharPrev(paragraph, r);
            }
            if (!keepWithMark)
                return runFirst;
            keepWithMark = false;
        }
        r = CharPrev(paragraph, r);
    }
    return paragraph;
}
