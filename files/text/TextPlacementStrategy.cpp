/*
 * Measures and draws text by asking the device to place its characters. Prepare reads the flags
 * that Place passes on, so it has to run before the other methods. Place fills m_results with
 * glyphs, order and advances and adds the justification pixels; Measure and Draw both go through
 * it, so equal arguments give equal advances.
 */
#include "files/text/TextPlacementStrategy.h"

#include "files/text/TextFont.h"

namespace {

constexpr uint32_t kLanguageFlagsMask = 0x103B;
constexpr int kMaximumExtent = 0x100000;
constexpr uint16_t kShapeWithNext = 0x4000;

}  // namespace

void CTextPlacementStrategy::Prepare(Platform::CDeviceContext& dc)
{
    const uint32_t info = dc.GetFontLanguageInfo();
    // Only the masked bits travel on to the placement call; glyph shaping is tested on the
    // unmasked value.
    m_gcpFlags = info & kLanguageFlagsMask;
    m_glyphShaping = (info & Platform::GCP_GLYPHSHAPE) != 0;
}

void CTextPlacementStrategy::Place(Platform::CDeviceContext& dc, const char* text, int length, int extra,
                                   bool rightToLeft)
{
    // One entry per byte, reset on every call because placement takes some of these arrays as
    // input and writes its results over them.
    const size_t n = length > 0 ? length : 0;
    m_results.outString.assign(n, 0);
    m_results.order.assign(n, 0);
    m_results.dx.assign(n, 0);
    m_results.classes.assign(n, 0);
    m_results.glyphs.assign(n, 0);
    m_results.glyphCount = static_cast<int32_t>(n);
    m_results.maxFit = static_cast<int32_t>(n);
    if (n > 0 && rightToLeft)
        m_results.classes[0] = Platform::GCPCLASS_POSTBOUNDRTL;
    // The text always ends in a terminator or a further character of the
    // caller's string, so the byte after it can be read.
    const char next = text[n];
    if (n > 0 && m_glyphShaping && next != 0 && next != m_font.separator)
        m_results.glyphs[0] = kShapeWithNext;
    dc.GetCharacterPlacement(text, length, kMaximumExtent, m_results, m_gcpFlags | Platform::GCP_CLASSIN);

    // Shares come in text order but dx is in display order, so order translates: with order {3, 2,
    // 1, 0} a separator at byte 1 widens dx[2].
    const std::vector<int> shares = JustificationShares(extra, CountSeparators(text, length));
    size_t share = 0;
    for (size_t i = 0; i < n && share < shares.size(); ++i) {
        if (text[i] == m_font.separator && m_results.order[i] < m_results.dx.size())
            m_results.dx[m_results.order[i]] += shares[share++];
    }
}

void CTextPlacementStrategy::ComputeAdvances(Platform::CDeviceContext& dc, const char* text, int length, int extra,
                                             bool rightToLeft, std::vector<int>& advances)
{
    Place(dc, text, length, extra, rightToLeft);
    advances.assign(m_results.dx.begin(), m_results.dx.end());
}

int CTextPlacementStrategy::Measure(Platform::CDeviceContext& dc, const char* text, int length, int& width,
                                    int& height, int extra, int firstByte, int count)
{
    if (count == 0)
        return 1;
    // The whole text is placed even when only a part is wanted, because neighbours affect shaping
    // and order. The sum works on the copy in m_advances, which it can zero while m_results stays
    // intact.
    ComputeAdvances(dc, text, length, extra, m_font.IsRightToLeft(), m_advances);
    const int end = SkipCharacters(text, length, firstByte, count);
    int sum = 0;
    for (int i = firstByte < 0 ? 0 : firstByte; i < end; ++i) {
        const uint32_t slot = m_results.order[i];
        if (slot < m_advances.size()) {
            // A glyph shared by several characters counts once.
            sum += m_advances[slot];
            m_advances[slot] = 0;
        }
    }
    width = sum;
    height = m_font.LineHeight();
    return 1;
}

int CTextPlacementStrategy::Draw(Platform::CDeviceContext& dc, const char* text, int length, Platform::POINT point,
                                 bool rightToLeft, int extra)
{
    Place(dc, text, length, extra, rightToLeft);
    // dx already contains the justification pixels, so nothing is added here.
    dc.ExtTextOutGlyphs(point.x, point.y, Platform::ETO_GLYPH_INDEX, m_results.glyphs.data(), m_results.glyphCount,
                        m_results.dx.data());
    return 1;
}
