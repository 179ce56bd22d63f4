#pragma once
// The text device over locked 32-bit pixels (0xAARRGGBB, pitch in pixels):
// measures with the selected CFreeTypeFont and draws its glyphs with
// greyscale antialiasing, blended into the pixels in the text colour.

#include "platform/TextDevice.h"

#include <cstdint>
#include <vector>

namespace Platform {

class CFreeTypeFont;

struct SLockedPixels {
    uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // pixels per row
};

class CFreeTypeTextDevice : public CDeviceContext {
public:
    explicit CFreeTypeTextDevice(const SLockedPixels& target) : m_target(target) {}

    bool GetTextMetrics(TEXTMETRIC& out) override;
    bool GetCharABCWidths(uint32_t first, uint32_t last, ABC* out) override;
    bool GetTextExtentPoint32(const char* text, int length, SIZE& out) override;
    bool ExtTextOut(int x, int y, uint32_t options, const char* text, int length, const int* dx) override;
    bool ExtTextOutGlyphs(int x, int y, uint32_t options, const uint16_t* glyphs, int count, const int* dx) override;
    uint32_t GetFontLanguageInfo() override { return 0; }
    uint32_t GetCharacterPlacement(const char* text, int length, int maxExtent, GCP_RESULTS& results,
                                   uint32_t flags) override;

private:
    struct SPlaced {
        uint32_t glyph = 0;
        int32_t advance = 0;
    };

    CFreeTypeFont* Font() const;
    // Glyphs and advances of a string: one entry per character; dx (per
    // byte) replaces the advances, otherwise justification is added.
    void Place(CFreeTypeFont& font, const char* text, int length, const int* dx);
    void DrawPlaced(CFreeTypeFont& font, int x, int y, uint32_t options);
    void FillRect(int left, int top, int right, int bottom, COLORREF color);
    void DrawGlyph(const struct SGlyph& glyph, int penX, int baseline, COLORREF color);

    SLockedPixels m_target;
    std::vector<SPlaced> m_placed;
};

}  // namespace Platform
