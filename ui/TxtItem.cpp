/*
 * Holds a text with its font, colours and alignment, and has the core's font manager measure and
 * draw it. m_text points to the item's own copy, to a string the caller keeps, or to a single
 * blank, so it is not null. Sizes are screen fractions, turned into pixels for each call to the
 * manager and back after measuring. The manager is shared by all texts, so Measure and OnPaint
 * lend it this item's scroll line and line list just for the duration of the call.
 */
#include "ui/TxtItem.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/Surface.h"
#include "ui/FontManager.h"

#include <cmath>
#include <cstdint>

namespace {

// A script may place a text anywhere: a place beyond the pixel range is held
// at its end, and one that is no number at 0.
int32_t ToPixels(float fraction, int32_t size)
{
    const float pixels = std::floor(fraction * size + 0.5f);
    if (std::isnan(pixels))
        return 0;
    // Tested before the cast, which is undefined outside the integer range. 2147483648 is exact as
    // a float while INT32_MAX is not, hence >= here; the lowest integer is exact, so < is enough
    // below.
    if (pixels >= 2147483648.0f)
        return INT32_MAX;
    if (pixels < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(pixels);
}

const char kBlank[] = " ";

}  // namespace

CTxtItem::CTxtItem() : CItem(kText) { m_text = kBlank; }

CTxtItem::~CTxtItem() { CTxtItem::Release(); }

void CTxtItem::Release()
{
    CItem::Release();
    if (m_ownsText) {
        m_owned.clear();
        m_owned.shrink_to_fit();
        m_ownsText = false;
    }
    // m_text may have pointed into the copy just freed, so it goes back to the blank.
    m_text = kBlank;
}

bool CTxtItem::SetText(const char* text)
{
    m_owned = (text && *text) ? text : kBlank;
    m_ownsText = true;
    // Taken after the assignment, which may move the string's buffer.
    m_text = m_owned.c_str();
    return true;
}

// Keeps the pointer without copying: the caller's string must outlive its use here, and must not
// be this item's own copy, which is cleared.
void CTxtItem::SetTextRef(const char* text)
{
    m_ownsText = false;
    m_owned.clear();
    m_text = (text && *text) ? text : kBlank;
}

int32_t CTxtItem::PixelX() const { return ToPixels(m_x, GetCore()->GetScreenWidth()); }
int32_t CTxtItem::PixelY() const { return ToPixels(m_y, GetCore()->GetScreenHeight()); }
int32_t CTxtItem::PixelWidth() const { return ToPixels(m_width, GetCore()->GetScreenWidth()); }
int32_t CTxtItem::PixelHeight() const { return ToPixels(m_height, GetCore()->GetScreenHeight()); }

// Lends the scroll line and line list to the manager; the destructor takes them back on each way
// out, early returns included, so the next text is not laid out with them.
CTxtItem::CLentLines::CLentLines(CFontManager& fonts, CTxtItem& item) : m_fonts(fonts)
{
    fonts.SetFirstVisibleLine(item.m_firstVisibleLine);
    fonts.SetLineList(&item.m_lines);
}

CTxtItem::CLentLines::~CLentLines()
{
    m_fonts.SetFirstVisibleLine(0);
    m_fonts.SetLineList(nullptr);
}

bool CTxtItem::Measure(bool measureWidth, bool measureHeight, bool locked)
{
    if (!measureWidth && !measureHeight)
        return true;
    CCore& core = *GetCore();
    const int32_t screenWidth = core.GetScreenWidth(), screenHeight = core.GetScreenHeight();
    // -1 marks a side to be measured, and a given width or height goes in as it is. A measured
    // width of 200 on a screen 800 wide is stored as 0.25; if measuring fails, the stored size is
    // untouched.
    TextBox box{PixelX(), PixelY(), measureWidth ? -1 : PixelWidth(), measureHeight ? -1 : PixelHeight()};
    const CLentLines lent(*m_fonts, *this);
    if (!m_fonts->ComputeTextBox(&box, core.GetFrameSurface(), m_text, m_font, m_horizontalAlign, m_verticalAlign,
                                 locked))
        return false;
    if (measureWidth)
        m_width = screenWidth > 0 ? static_cast<float>(box.w) / static_cast<float>(screenWidth) : 0.0f;
    if (measureHeight)
        m_height = screenHeight > 0 ? static_cast<float>(box.h) / static_cast<float>(screenHeight) : 0.0f;
    return true;
}

bool CTxtItem::Create(const char* name, const char* text, uint8_t font, const uint32_t* colour, float x, float y,
                      int32_t horizontalAlign, int32_t verticalAlign, float width, float height)
{
    if (!text) {
        LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !");
        return false;
    }
    // Measure uses m_fonts without a test, so it must be set first.
    m_fonts = &GetCore()->GetFontManager();
    if (!SetText(text)) {
        LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur initialisation chaine !");
        return false;
    }
    m_font = font;
    m_colour = colour ? *colour : 0;
    m_horizontalAlign = horizontalAlign;
    m_verticalAlign = verticalAlign;
    // Position and size are stored before Init because Measure reads them. Width 0.5 with height 0
    // keeps the width and has just the height computed.
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    if (!Measure(width <= 0.0f, height <= 0.0f, false)) {
        LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !");
        return false;
    }
    if (!Init(name ? name : "", x, y, m_width, m_height)) {
        LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur appel createur de base !");
        return false;
    }
    return true;
}

bool CTxtItem::ReCalcLayout(bool locked)
{
    if (!m_fonts)
        m_fonts = &GetCore()->GetFontManager();
    const float width = m_width, height = m_height;
    // Both sides are measured anew, so a width given to Create no longer limits the text.
    if (!Measure(true, true, locked)) {
        m_width = width;
        m_height = height;
        LogMessage("Erreur ( CTxtItem \\ ReCalcLayout ) : Erreur calcule dimension texte !");
        return false;
    }
    SetSize(m_width, m_height);
    return true;
}

void CTxtItem::OnPaint()
{
    if (!m_visible)
        return;
    CCore& core = *GetCore();
    const int32_t x = PixelX(), y = PixelY(), width = PixelWidth(), height = PixelHeight();
    if (m_text[0] != ' ' && m_background)
        DrawFilledRect(nullptr, CViewport(x, y, x + width, y + height), m_backgroundColour);
    if (!m_fonts) {
        m_fonts = &core.GetFontManager();
        // This paint just fetches the manager; the text itself is drawn from the next one on.
        return;
    }
    const CLentLines lent(*m_fonts, *this);
    // On a surface other than the frame, the text is rendered without the item's position and
    // without its shadow.
    if (m_target && m_target != core.GetFrameSurface()) {
        m_fonts->RenderText(m_target, m_text, m_font, &m_colour, width, height, m_horizontalAlign, m_verticalAlign,
                            false, nullptr);
        return;
    }
    // Drawn first and one pixel to the right, so the text itself covers most of it.
    if (m_shadow)
        m_fonts->DrawText(core.GetFrameSurface(), m_text, m_font, &m_shadowColour, x + 1, y, width, height,
                          m_horizontalAlign, m_verticalAlign, false);
    m_fonts->DrawText(core.GetFrameSurface(), m_text, m_font, &m_colour, x, y, width, height, m_horizontalAlign,
                      m_verticalAlign, false);
}

int32_t CTxtItem::CountLines()
{
    CFontManager& fonts = m_fonts ? *m_fonts : GetCore()->GetFontManager();
    m_lines.Clear();
    // Clears any scroll line and list on the manager, so the whole text is counted from its first
    // line; the lines go straight into m_lines instead.
    fonts.SetFirstVisibleLine(0);
    fonts.SetLineList(nullptr);
    fonts.MeasureTextHeight(PixelWidth(), GetCore()->GetFrameSurface(), m_text, m_font, m_horizontalAlign,
                            m_verticalAlign, false, &m_lines);
    // Read at once, before the shared manager handles another text.
    m_lineCount = fonts.GetLineCount();
    return m_lineCount;
}

CViewport CTxtItem::GetTextBounds()
{
    CFontManager& fonts = m_fonts ? *m_fonts : GetCore()->GetFontManager();
    Ondrel::CSurface* target = m_target ? m_target : GetCore()->GetFrameSurface();
    CViewport rect = fonts.MeasureTextRect(PixelWidth(), PixelHeight(), target, m_text, m_font, m_horizontalAlign,
                                           m_verticalAlign, false, nullptr);
    if (!target)
        return rect;
    const auto [clamped, overlaps] = CViewport::Intersect(rect, target->Bounds());
    // A text wholly off the target gives its unclipped rectangle, so the caller still learns where
    // it lies.
    return overlaps ? clamped : rect;
}
