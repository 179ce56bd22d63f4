/*
 * Packs picture rows into 32-bit words and breaks text into lines for printing. In CLineWrapper,
 * ReadTo moves forward through the text, storing finished lines and keeping the open one as two
 * offsets; LineCount and Lines add that open line without closing it, so reading can go on
 * afterwards. WrapTextLines and MeasureWrapped each read a whole text through it. The lines are
 * views into the caller's text, which must outlive them.
 */
#include "platform/PrintTarget.h"

#include "framework/BgrBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Bytes 0x30, 0x20, 0x10 become 0x102030.
uint32_t PackBgr(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Sixteen pixels: each of the four of a lane becomes a lane of its own
// vector, and the four vectors are turned so that the words come out in the
// pixels' order.
void PackBgrBlock(uint8_t* out, const uint8_t* bgr)
{
    const SBgrBlock in = LoadBgrBlock(bgr);
    // Pixels straddle the words: the second takes the top byte of x0 and the low two of x1, the
    // third the top two of x1 and the low byte of x2.
    const U32x4 p0 = in.x0 & 0xFFFFFFu;
    const U32x4 p1 = in.x0 >> 24 | (in.x1 & 0xFFFFu) << 8;
    const U32x4 p2 = in.x1 >> 16 | (in.x2 & 0xFFu) << 16;
    const U32x4 p3 = in.x2 >> 8;
    // A 4x4 transpose in two steps: pairs are interleaved first, then joined, so w0 holds lane 0
    // of p0, p1, p2 and p3.
    const U32x4 lo01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5), hi01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
    const U32x4 lo23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5), hi23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
    const U32x4 w0 = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    const U32x4 w1 = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    const U32x4 w2 = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    const U32x4 w3 = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
    std::memcpy(out, &w0, 16);
    std::memcpy(out + 16, &w1, 16);
    std::memcpy(out + 32, &w2, 16);
    std::memcpy(out + 48, &w3, 16);
}

}  // namespace

void PackBgrRow(uint32_t* out, const uint8_t* bgr, int32_t count)
{
    int32_t x = 0;
    // The block's shifts rely on little-endian words. The loop after it packs the pixels left over
    // from whole blocks, or the entire row on other machines.
    if constexpr (std::endian::native == std::endian::little)
        for (; x + kBgrBlockPixels <= count; x += kBgrBlockPixels)
            PackBgrBlock(reinterpret_cast<uint8_t*>(out + x), bgr + 3 * static_cast<size_t>(x));
    for (; x < count; ++x)
        out[x] = PackBgr(bgr + 3 * static_cast<size_t>(x));
}

CLineWrapper::CLineWrapper(std::string_view text, int32_t width, std::function<int32_t(std::string_view)> measure)
    : m_text(text), m_width(width), m_measure(std::move(measure))
{
}

void CLineWrapper::ReadTo(size_t end)
{
    end = std::min(end, m_text.size());
    while (m_position < end) {
        const char c = m_text[m_position];
        if (c == '\n') {
            if (m_lineStart == std::string_view::npos)
                m_lines.emplace_back();
            else
                m_lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
            m_lineStart = std::string_view::npos;
            m_paragraphStart = ++m_position;
            continue;
        }
        if (IsBlank(c)) {
            ++m_position;
            continue;
        }
        // A word is taken to stop at end, so an end inside a word would make its remainder a
        // separate word on the next call.
        const size_t wordStart = m_position;
        while (m_position < end && m_text[m_position] != '\n' && !IsBlank(m_text[m_position]))
            ++m_position;
        // The first word of a line is taken unmeasured, so one that is too wide gets its own line
        // and no empty line precedes it.
        if (m_lineStart == std::string_view::npos) {
            m_lineStart = wordStart;
        } else if (m_measure(m_text.substr(m_lineStart, m_position - m_lineStart)) > m_width) {
            // m_lineEnd still marks the previous word, which drops the blanks between. At one unit
            // a character and width 10, "alpha beta" fits exactly; adding "gamma" makes 16, so
            // "alpha beta" is stored and "gamma" opens the next line.
            m_lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
            m_lineStart = wordStart;
        }
        m_lineEnd = m_position;
    }
}

size_t CLineWrapper::LineCount() const
{
    // Blanks alone after a line feed count as an empty line, but a feed at the very end adds none:
    // "a\n" is one line, "a\n " two.
    const bool open = m_lineStart != std::string_view::npos || m_position > m_paragraphStart;
    return m_lines.size() + (open ? 1 : 0);
}

std::vector<std::string_view> CLineWrapper::Lines() const
{
    std::vector<std::string_view> lines = m_lines;
    if (m_lineStart != std::string_view::npos)
        lines.push_back(m_text.substr(m_lineStart, m_lineEnd - m_lineStart));
    else if (m_position > m_paragraphStart)
        lines.emplace_back();
    return lines;
}

std::vector<std::string_view> WrapTextLines(std::string_view text, int32_t width,
                                            const std::function<int32_t(std::string_view)>& measure)
{
    CLineWrapper wrapper(text, width, measure);
    wrapper.ReadTo(text.size());
    return wrapper.Lines();
}

int32_t CPrintTarget::MeasureWrapped(std::string_view text, int32_t width, int32_t fontHeight)
{
    CLineWrapper wrapper(text, width, [this, fontHeight](std::string_view line) { return MeasureLine(line, fontHeight); });
    wrapper.ReadTo(text.size());
    // Empty text has no lines and so height 0.
    return static_cast<int32_t>(wrapper.LineCount()) * fontHeight;
}

}  // namespace Platform
