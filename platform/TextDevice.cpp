/*
 * Keeps a device context's text state; the plain setters return the value they replace, so a
 * caller can put it back afterwards.
 */
#include "platform/TextDevice.h"

#include <utility>

namespace Platform {

HFONT CDeviceContext::SelectObject(HFONT font) { return std::exchange(m_font, font); }
int CDeviceContext::SetMapMode(int mode) { return std::exchange(m_mapMode, mode); }
uint32_t CDeviceContext::SetTextAlign(uint32_t align) { return std::exchange(m_textAlign, align); }
COLORREF CDeviceContext::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }
COLORREF CDeviceContext::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }
int CDeviceContext::SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

// Without breaks to share them the extra pixels are dropped too, so a zero break count never comes
// with a leftover extra.
bool CDeviceContext::SetTextJustification(int extra, int breakCount)
{
    m_justifyExtra = breakCount > 0 ? extra : 0;
    m_justifyBreaks = breakCount > 0 ? breakCount : 0;
    return true;
}

}  // namespace Platform
