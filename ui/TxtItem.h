#pragma once
#include "files/text/TextZoneList.h"
#include "framework/Viewport.h"
#include "items/Item.h"

#include <cstdint>
#include <string>

class CFontManager;

// One text in one font and colour inside a rectangle of the screen: labels,
// tooltips, captions, the subtitle line, the hint. It lays out and draws
// through the core's font manager.
class CTxtItem : public CItem {
public:
    CTxtItem();
    ~CTxtItem() override;

    // x, y, width and height are screen fractions; a width or height of 0 or
    // less is measured from the text (laid out to the screen's right or
    // bottom edge). A null text fails; an empty one shows a single blank.
    bool Create(const char* name, const char* text, uint8_t font, const uint32_t* colour, float x, float y,
                int32_t horizontalAlign, int32_t verticalAlign, float width, float height);
    void Release() override;
    void OnPaint() override;

    // Measures the text again from the item's place and font and takes the
    // measured size; the old size stays when that fails.
    bool ReCalcLayout(bool locked);
    // The rectangle the text occupies in the item's box, clamped to the
    // target surface when it overlaps it.
    CViewport GetTextBounds();
    // An owned copy of the text (the size does not follow).
    bool SetText(const char* text);
    // A text the caller owns and keeps alive.
    void SetTextRef(const char* text);
    // Lays the text out in the item's width, fills the line list and gives
    // the number of lines.
    int32_t CountLines();

    const char* GetTextPointer() const { return m_text; }
    std::string GetText() const { return m_text ? m_text : ""; }
    uint8_t GetFont() const { return m_font; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    int32_t GetHorizontalAlign() const { return m_horizontalAlign; }
    int32_t GetVerticalAlign() const { return m_verticalAlign; }
    void SetAlignment(int32_t horizontal, int32_t vertical)
    {
        m_horizontalAlign = horizontal;
        m_verticalAlign = vertical;
    }
    // A box of this ARGB colour behind the text (not behind a text that
    // begins with a blank).
    void SetBackground(bool on, uint32_t colour)
    {
        m_background = on;
        m_backgroundColour = colour;
    }
    bool HasBackground() const { return m_background; }
    uint32_t GetBackgroundColour() const { return m_backgroundColour; }
    // The text drawn again one pixel to the right, under it.
    void SetShadow(bool on, uint32_t colour)
    {
        m_shadow = on;
        m_shadowColour = colour;
    }
    void SetFirstVisibleLine(int32_t line) { m_firstVisibleLine = line; }
    int32_t GetLineCount() const { return m_lineCount; }
    CTextZoneList& GetLineList() { return m_lines; }
    int32_t PixelX() const;
    int32_t PixelY() const;
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;

private:
    // Steps 4 to 6 of the creation: the pixel box, measured where asked.
    bool Measure(bool measureWidth, bool measureHeight, bool locked);
    // The item's first visible line and line list, lent to the font
    // manager for the scope of one call.
    class CLentLines {
    public:
        CLentLines(CFontManager& fonts, CTxtItem& item);
        ~CLentLines();
        CLentLines(const CLentLines&) = delete;
        CLentLines& operator=(const CLentLines&) = delete;

    private:
        CFontManager& m_fonts;
    };

    CFontManager* m_fonts = nullptr;
    const char* m_text = nullptr;
    std::string m_owned;
    bool m_ownsText = false;
    uint8_t m_font = 0;
    uint32_t m_colour = 0;
    int32_t m_horizontalAlign = 0;
    int32_t m_verticalAlign = 0;
    bool m_background = false;
    uint32_t m_backgroundColour = 0;
    bool m_shadow = false;
    uint32_t m_shadowColour = 0xFF000000u;
    int32_t m_firstVisibleLine = 0;
    int32_t m_lineCount = -1;
    CTextZoneList m_lines;
};
