#pragma once
// The engine's one text renderer. It keeps one font per slot and the text
// library's layout manager; texts are laid out and measured with the
// library, drawn into a 32-bit scratch surface, turned into alpha and put on
// the screen as square tiles tinted by the text colour.

#include "framework/Viewport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ondrel {
class CSurface;
}
namespace Platform {
class CDeviceContext;
class CGdiFont;
}
class CTextManager;
class CTextSpanList;
class CTextZoneList;
class CTexture;
struct LineFold;

// One font slot of the font manager, as the game's start-up gives them.
struct FontRecord {
    const char* faceName = nullptr;
    int32_t height = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t strikeOut = 0;
    uint8_t underline = 0;
};

// A layout box in pixels: x, y, width and height; ComputeTextBox writes the
// box of what would be drawn back into it.
struct TextBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// A marked piece of a text for LayoutSpans: on the way in, text points into
// the laid-out text with its length in bytes; on the way out, one record per
// drawn piece with its own copy of the characters and its rectangle.
struct TextSpanRecord {
    const char* text = nullptr;
    std::string piece;
    int32_t length = 0;
    int32_t value = 0;
    CViewport rect;
};

// A square texture the text tiles are copied into, with its pixels.
struct TextTile {
    Ondrel::CSurface* surface = nullptr;
    CTexture* texture = nullptr;
    int32_t side = 0;
};

// Where drawn text goes on its way to the screen: the 32-bit scratch surface
// and the square tile textures of 16 to 256 pixels. By default the core's
// screen copy and cursor surfaces; none of them exist in software mode.
struct TextTargets {
    std::function<Ondrel::CSurface*()> scratch;
    std::function<TextTile(int32_t side)> tile;
};

class CFontManager {
public:
    static constexpr int32_t kMeasureBottom = 0xFFFFFF;

    CFontManager();
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // Starts the text library, sets the layout defaults and creates one font
    // per record, in order; false at the first font refused (the fonts made
    // so far stay).
    bool Init(uint8_t count, const FontRecord* records, int32_t characterSet);
    // Deletes every font; the count becomes 0.
    void ReleaseFonts();

    size_t GetFontCount() const { return m_fonts.size(); }
    const FontRecord& GetFont(size_t index) const { return m_fonts[index].record; }
    Platform::CGdiFont* GetFontHandle(size_t index) const { return index < m_fonts.size() ? m_fonts[index].handle : nullptr; }
    int32_t GetCharacterSet() const { return m_characterSet; }

    // Per-call settings: layouts start at that line of the line list (filled
    // by an earlier MeasureTextHeight of the same text) when it has one.
    void SetFirstVisibleLine(int32_t line) { m_firstVisibleLine = line; }
    int32_t GetFirstVisibleLine() const { return m_firstVisibleLine; }
    void SetLineList(CTextZoneList* lines) { m_lineList = lines; }
    CTextZoneList* GetLineList() const { return m_lineList; }
    // Lines of the last measure; -1 before any.
    int32_t GetLineCount() const { return m_lineCount; }

    bool ComputeTextBox(TextBox* box, Ondrel::CSurface* surface, const char* text, uint8_t font,
                        int32_t horizontalAlign, int32_t verticalAlign, bool locked);
    int32_t MeasureTextHeight(int32_t width, Ondrel::CSurface* surface, const char* text, uint8_t font,
                              int32_t horizontalAlign, int32_t verticalAlign, bool locked, CTextZoneList* lines);
    CViewport MeasureTextRect(int32_t width, int32_t height, Ondrel::CSurface* surface, const char* text,
                              uint8_t font, int32_t horizontalAlign, int32_t verticalAlign, bool locked,
                              CTextZoneList* lines);
    // Draws into a 32-bit surface at its origin, after clearing the area
    // (the whole box without one) to the background that suits the colour.
    bool RenderText(Ondrel::CSurface* surface, const char* text, uint8_t font, const uint32_t* colour, int32_t width,
                    int32_t height, int32_t horizontalAlign, int32_t verticalAlign, bool locked,
                    const CViewport* area);
    // Draws a text to the screen at pixel (x, y), laid out in a width x height
    // box. False for a refused font or text, and without tile textures
    // (software mode): nothing is drawn then.
    bool DrawText(Ondrel::CSurface* surface, const char* text, uint8_t font, const uint32_t* colour, int32_t x,
                  int32_t y, int32_t width, int32_t height, int32_t horizontalAlign, int32_t verticalAlign,
                  bool locked);
    bool LayoutSpans(const TextBox* box, Ondrel::CSurface* surface, const char* text,
                     std::vector<TextSpanRecord>& spans, uint8_t font, int32_t horizontalAlign,
                     int32_t verticalAlign, bool locked);
    // Puts an area of a surface holding drawn text on the screen at (x, y),
    // tinted by the colour.
    void DrawTextTexture(Ondrel::CSurface& source, const CViewport& area, int32_t x, int32_t y,
                         const uint32_t* colour);

    // Text pixels into tile pixels (both 0xAARRGGBB rows, pitches in pixels):
    // the background becomes transparent white, the text colour opaque white
    // and the edges white with an alpha taken from their dominant channel.
    static void ConvertTextToAlpha(const uint32_t* source, int32_t sourcePitch, uint32_t* target,
                                   int32_t targetPitch, int32_t width, int32_t height, uint32_t colour);
    // The side of the tile texture used for an area of that size.
    static int32_t TileSide(int32_t width, int32_t height);

    // Tests and tools replace where text goes; an empty source restores the core's.
    void SetTextTargets(TextTargets targets) { m_targets = std::move(targets); }

private:
    struct Font {
        FontRecord record;
        std::string faceName;
        Platform::CGdiFont* handle = nullptr;
    };
    struct Layout {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        const char* text = nullptr;
        uint8_t font = 0;
        int32_t horizontalAlign = 0;
        int32_t verticalAlign = 0;
        bool draw = false;
        uint32_t colour = 0;
    };

    bool Accepts(const char* text, uint8_t font) const { return text != nullptr && font < m_fonts.size(); }
    void SetLayoutDefaults();
    // The text a layout starts from: from the first visible line on when the
    // line list has it and it lies within the text.
    const char* VisibleText(const char* text) const;
    bool RunLayout(const Layout& layout, Platform::CDeviceContext& dc, CTextZoneList* zones, CTextSpanList* spans);
    // Measures on a device context without pixels; the surface only has to exist.
    bool Measure(const Layout& layout, Ondrel::CSurface* surface, CTextZoneList* zones, CTextSpanList* spans);
    // Measures in a box (0, 0, width, height) into lines (or a list of its own).
    LineFold MeasureLines(int32_t width, int32_t height, Ondrel::CSurface* surface, const char* text, uint8_t font,
                          int32_t horizontalAlign, int32_t verticalAlign, CTextZoneList* lines);
    Ondrel::CSurface* ScratchSurface() const;
    TextTile TileTexture(int32_t side) const;

    std::vector<Font> m_fonts;
    std::unique_ptr<CTextManager> m_textManager;
    CTextManager& m_text;
    bool m_libraryStarted = false;
    int32_t m_characterSet = 0;
    int32_t m_firstVisibleLine = 0;
    int32_t m_lineCount = -1;
    CTextZoneList* m_lineList = nullptr;
    TextTargets m_targets;
};
