/*
 * Measures and draws text from a table of character widths that Prepare reads from the device.
 * Measure and Draw both go through ComputeAdvances, which fills one advance per byte, adjusts the
 * two ends of the text and spreads the justification, so both work from the same numbers. Prepare
 * has to run first, with the font selected in the device context, because the tables are empty
 * until then.
 */
#include "files/text/TextAbcStrategy.h"

#include "files/text/TextFont.h"
#include "platform/CodePage.h"

namespace {

constexpr size_t kSingleByteCodes = 256;
constexpr size_t kDoubleByteCodes = 65536;
constexpr unsigned kBlock = 256;

int Advance(const Platform::ABC& abc) { return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC; }

}  // namespace

void CTextAbcStrategy::Prepare(Platform::CDeviceContext& dc)
{
    const size_t size = m_font.IsDoubleByte() ? kDoubleByteCodes : kSingleByteCodes;
    if (m_table.size() != size)
        m_table.assign(size, Platform::ABC{});
    // Both table sizes are multiples of 256, so the last block ends exactly at the table's end; a
    // double-byte table takes 256 calls.
    for (unsigned first = 0; first < size; first += kBlock)
        dc.GetCharABCWidths(first, first + kBlock - 1, &m_table[first]);
    m_advanceTable.resize(size);
    for (size_t code = 0; code < size; ++code)
        m_advanceTable[code] = Advance(m_table[code]);
}

Platform::ABC CTextAbcStrategy::WidthsOf(unsigned code) const
{
    // A pair read with a single-byte table has no widths rather than another
    // character's.
    return code < m_table.size() ? m_table[code] : Platform::ABC{};
}

void CTextAbcStrategy::ComputeAdvances(Platform::CDeviceContext&, const char* text, int length, int extra,
                                       bool rightToLeft, std::vector<int>& advances)
{
    // Every byte's entry is written below.
    advances.resize(length > 0 ? length : 0);
    int firstAt = -1;
    int lastAt = -1;
    unsigned firstCode = 0;
    unsigned lastCode = 0;
    for (int i = 0; i < length; ++i) {
        unsigned code = static_cast<unsigned char>(text[i]);
        if (Platform::IsLeadByte(static_cast<unsigned char>(code)) && i + 1 < length) {
            // The lead byte gets no advance and the trail byte carries the whole width: 0x82 0xA0
            // is code 33440, and firstAt and lastAt point at trail bytes.
            advances[i] = 0;
            code = code * 256u + static_cast<unsigned char>(text[++i]);
        }
        advances[i] = code < m_advanceTable.size() ? m_advanceTable[code] : 0;
        if (firstAt < 0) {
            firstAt = i;
            firstCode = code;
        }
        lastAt = i;
        lastCode = code;
    }
    if (lastAt >= 0) {
        // The overhangs at the text's two ends are not part of its width.
        const Platform::ABC trailing = WidthsOf(rightToLeft ? firstCode : lastCode);
        const Platform::ABC leading = WidthsOf(rightToLeft ? lastCode : firstCode);
        // A negative C reaches past the advance, so subtracting it widens the end: C of -2 turns
        // 10 into 12. A positive A is blank space and is taken off.
        if (trailing.abcC < 0)
            advances[rightToLeft ? firstAt : lastAt] -= trailing.abcC;
        if (leading.abcA > 0)
            advances[rightToLeft ? lastAt : firstAt] -= leading.abcA;
    }
    if (extra == 0)
        return;
    const std::vector<int> shares = JustificationShares(extra, CountSeparators(text, length));
    // Separators take the shares in text order; the test on next keeps the index inside shares.
    size_t next = 0;
    for (int i = 0; i < length && next < shares.size(); ++i) {
        if (text[i] == m_font.separator)
            advances[i] += shares[next++];
    }
}

int CTextAbcStrategy::Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width, int& height,
                              int extra, int firstByte, int count)
{
    // Succeeds without writing width or height, so the caller has to set them beforehand.
    if (count == 0)
        return 1;
    ComputeAdvances(dc, text, length, extra, m_font.IsRightToLeft(), m_advances);
    const int end = SkipCharacters(text, length, firstByte, count);
    int sum = 0;
    for (int i = firstByte < 0 ? 0 : firstByte; i < end; ++i)
        sum += m_advances[i];
    width = sum;
    height = m_font.LineHeight();
    return 1;
}

int CTextAbcStrategy::Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point,
                           bool rightToLeft, int extra)
{
    ComputeAdvances(dc, text, length, extra, rightToLeft, m_advances);
    dc.ExtTextOut(point.x, point.y, rightToLeft ? Platform::ETO_RTLREADING : 0, text, length, m_advances.data());
    return 1;
}
