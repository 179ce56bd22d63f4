/*
 * Holds the arithmetic the strategies share: dividing justification pixels among separators, and
 * turning character counts into byte offsets.
 */
#include "files/text/TextStrategy.h"

#include "files/text/TextFont.h"
#include "platform/CodePage.h"

std::vector<int> CTextStrategy::JustificationShares(int extra, int separators)
{
    std::vector<int> shares(separators > 0 ? separators : 0);
    if (shares.empty())
        return shares;
    const float share = static_cast<float>(extra) / static_cast<float>(separators);
    // The fraction left over is carried to the next separator: 7 pixels over 2 separators make a
    // share of 3.5, handed out as 3 and then 4.
    double sum = 0.0;
    for (int& added : shares) {
        sum += share;
        added = static_cast<int>(sum);
        sum -= added;
    }
    return shares;
}

int CTextStrategy::CountSeparators(const char* text, int length) const
{
    int count = 0;
    for (int i = 0; i < length; ++i)
        count += text[i] == m_font.separator;
    return count;
}

int CTextStrategy::SkipCharacters(const char* text, int length, int firstByte, int count)
{
    if (count < 0)
        return length;
    int at = firstByte;
    // A lead byte takes its trail byte along, unless the text ends between them.
    for (int n = 0; at < length && (count < 0 || n < count); ++n)
        at += (Platform::IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < length) ? 2 : 1;
    return at < length ? at : length;
}
