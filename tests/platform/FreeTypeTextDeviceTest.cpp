/*
 * Checks the measuring and drawing of text by a device context that draws into an array in memory.
 * A test creates its fonts through CreateFontA, selects one into the device context of a Canvas
 * and then reads metrics, extents or pixels; two tests cast the fonts to CFreeTypeFont and ask for
 * glyphs directly. Where a font is selected, it is declared before the canvas, so it is destroyed
 * after the device context it was selected into.
 */
#include "platform/FreeTypeFont.h"
#include "platform/FreeTypeTextDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Platform::HFONT;

// Fonts go back through DeleteObject instead of delete; unique_ptr skips the call when creation
// gave null.
struct FontDeleter {
    void operator()(Platform::CGdiFont* font) const { Platform::DeleteObject(font); }
};
using FontPtr = std::unique_ptr<Platform::CGdiFont, FontDeleter>;

// A negative height asks for the em size and a positive one for the height of the whole cell. The
// width of 0 keeps the natural proportions.
FontPtr TimesNewRoman(int height, int weight, uint8_t charSet = Platform::ANSI_CHARSET)
{
    return FontPtr(Platform::CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, charSet, 0, 0, 4, 2, "Times New Roman"));
}

// pixels stands before dc because members are built in the order of declaration and dc takes
// pixels.data(). The vector must keep its size afterwards, as the device context draws straight
// into it; pixel (x, y) is at y * w + x.
struct Canvas {
    Canvas(int w, int h) : pixels(static_cast<size_t>(w) * h, 0xFF000000u), dc({pixels.data(), w, h, w}) {}
    std::vector<uint32_t> pixels;
    Platform::CFreeTypeTextDevice dc;
};

int ExtentOf(Platform::CDeviceContext& dc, const char* text)
{
    Platform::SIZE size;
    EXPECT_TRUE(dc.GetTextExtentPoint32(text, static_cast<int>(std::char_traits<char>::length(text)), size));
    return size.cx;
}

// The metric-compatible substitute has the advances of the Windows serif:
// "Hello" is 2.222 em in the regular face and 2.278 em in the bold one.
TEST(FreeTypeTextDevice, MeasuresTheGamesSerifWithinATolerance)
{
    // Expected extents follow from the em: 20 * 2.222 = 44 and 20 * 2.278 = 46. A cell is about
    // 1.1 em high, so the positive height 20 leaves an em of about 18, and 18 * 2.278 = 41.
    struct Case {
        int height;
        int weight;
        int expectExtent;
        int expectCell;
    };
    const Case cases[] = {
        {-20, 400, 44, 22},
        {-20, 700, 46, 22},
        {20, 700, 41, 20},
        {-40, 700, 91, 44},
    };
    for (const Case& c : cases) {
        FontPtr font = TimesNewRoman(c.height, c.weight);
        ASSERT_TRUE(font) << c.height;
        Canvas canvas(8, 8);
        canvas.dc.SelectObject(font.get());
        Platform::TEXTMETRIC metrics;
        ASSERT_TRUE(canvas.dc.GetTextMetrics(metrics));
        EXPECT_NEAR(metrics.tmHeight, c.expectCell, 1) << c.height << "/" << c.weight;
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
        EXPECT_EQ(metrics.tmBreakChar, ' ');
        EXPECT_EQ(metrics.tmCharSet, Platform::ANSI_CHARSET);
        EXPECT_NEAR(ExtentOf(canvas.dc, "Hello"), c.expectExtent, 2) << c.height << "/" << c.weight;
    }
}

TEST(FreeTypeTextDevice, AWidthStretchesTheFont)
{
    FontPtr natural = TimesNewRoman(-20, 400);
    FontPtr wide(Platform::CreateFontA(-20, 16, 0, 0, 400, 0, 0, 0, Platform::ANSI_CHARSET, 0, 0, 4, 2, "Times New Roman"));
    Canvas canvas(8, 8);
    canvas.dc.SelectObject(natural.get());
    const int naturalExtent = ExtentOf(canvas.dc, "Hello");
    Platform::TEXTMETRIC metrics;
    ASSERT_TRUE(canvas.dc.GetTextMetrics(metrics));
    // Taken before metrics is filled again for the wide font. With a natural average width of 8,
    // for example, the stretch is 2 and the extent must double.
    const double stretch = 16.0 / metrics.tmAveCharWidth;
    canvas.dc.SelectObject(wide.get());
    ASSERT_TRUE(canvas.dc.GetTextMetrics(metrics));
    EXPECT_EQ(metrics.tmAveCharWidth, 16);
    EXPECT_NEAR(metrics.tmHeight, 22, 1);
    EXPECT_NEAR(ExtentOf(canvas.dc, "Hello"), naturalExtent * stretch, 4);
}

TEST(FreeTypeTextDevice, AbcWidthsAddUpToTheAdvance)
{
    FontPtr font = TimesNewRoman(-24, 700);
    Canvas canvas(8, 8);
    canvas.dc.SelectObject(font.get());
    Platform::ABC abc[3];
    ASSERT_TRUE(canvas.dc.GetCharABCWidths('f', 'h', abc));
    const char text[] = "fgh";
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(abc[i].abcB, 0u);
        // The side bearings abcA and abcC may be negative where a glyph overhangs, so the unsigned
        // abcB is cast before the sum.
        EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, ExtentOf(canvas.dc, std::string(1, text[i]).c_str()));
    }
}

TEST(FreeTypeTextDevice, DoubleByteFontsReadTheirCodePage)
{
    FontPtr font = TimesNewRoman(-20, 700, Platform::SHIFTJIS_CHARSET);
    ASSERT_TRUE(font);
    Canvas canvas(8, 8);
    canvas.dc.SelectObject(font.get());
    Platform::ABC hiragana;
    ASSERT_TRUE(canvas.dc.GetCharABCWidths(0x82A0, 0x82A0, &hiragana));
    EXPECT_NEAR(hiragana.abcA + static_cast<int>(hiragana.abcB) + hiragana.abcC, 20, 1) << "a full-width character";
    EXPECT_GT(hiragana.abcB, 0u);
    // The length passed is 4 bytes, which must be read as two pairs of 20 pixels each.
    EXPECT_NEAR(ExtentOf(canvas.dc, "\x93\xfa\x96\x7b"), 40, 2);  // two ideographs
    Platform::TEXTMETRIC metrics;
    ASSERT_TRUE(canvas.dc.GetTextMetrics(metrics));
    EXPECT_EQ(metrics.tmCharSet, Platform::SHIFTJIS_CHARSET);
}

TEST(FreeTypeTextDevice, FontsOfOneFaceAndSizeShareTheirGlyphs)
{
    FontPtr first = TimesNewRoman(-18, 700);
    FontPtr second = TimesNewRoman(-18, 700);
    FontPtr larger = TimesNewRoman(-19, 700);
    auto* a = static_cast<Platform::CFreeTypeFont*>(first.get());
    auto* b = static_cast<Platform::CFreeTypeFont*>(second.get());
    auto* c = static_cast<Platform::CFreeTypeFont*>(larger.get());
    const uint32_t glyph = a->GlyphOfCode('Q');
    ASSERT_NE(glyph, 0u);
    // Equal addresses prove one shared glyph; equal contents could also come from two renderings.
    EXPECT_EQ(&a->Glyph(glyph), &b->Glyph(b->GlyphOfCode('Q')));
    EXPECT_NE(&a->Glyph(glyph), &c->Glyph(c->GlyphOfCode('Q')));
}

TEST(FreeTypeTextDevice, DrawsInTheTextColourAndFillsOpaqueBackgrounds)
{
    FontPtr font = TimesNewRoman(-20, 700);
    Canvas canvas(60, 30);
    canvas.dc.SelectObject(font.get());
    canvas.dc.SetTextColor(Platform::Rgb(255, 255, 255));
    canvas.dc.SetBkColor(Platform::Rgb(255, 0, 0));
    canvas.dc.SetBkMode(Platform::OPAQUE);
    ASSERT_TRUE(canvas.dc.ExtTextOut(5, 4, 0, "Hi", 2, nullptr));
    const int width = ExtentOf(canvas.dc, "Hi");
    Platform::TEXTMETRIC metrics;
    canvas.dc.GetTextMetrics(metrics);
    int white = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const uint32_t pixel = canvas.pixels[static_cast<size_t>(y) * 60 + x];
            const bool inside = x >= 5 && x < 5 + width && y >= 4 && y < 4 + metrics.tmHeight;
            if (!inside) {
                EXPECT_EQ(pixel, 0xFF000000u) << x << "," << y;
                continue;
            }
            // Anti-aliased edges mix white text with the red background, and both have a red
            // channel of 255, so a mixed pixel keeps it too.
            EXPECT_EQ(pixel & 0xFF0000u, 0xFF0000u) << "red or white inside the cell at " << x << "," << y;
            white += pixel == 0xFFFFFFFFu;
        }
    }
    EXPECT_GT(white, 10);
}

TEST(FreeTypeTextDevice, DrawingIsClippedToThePixels)
{
    FontPtr font = TimesNewRoman(-30, 700);
    Canvas canvas(10, 10);
    canvas.dc.SelectObject(font.get());
    canvas.dc.SetTextColor(Platform::Rgb(255, 255, 255));
    canvas.dc.SetBkMode(Platform::OPAQUE);
    // Both calls start text about 30 pixels high on a 10 by 10 canvas, the first past the top left
    // corner, the second near the bottom right. Only the return values are checked.
    EXPECT_TRUE(canvas.dc.ExtTextOut(-7, -12, 0, "Wg", 2, nullptr));
    EXPECT_TRUE(canvas.dc.ExtTextOut(6, 5, Platform::ETO_RTLREADING, "Wg", 2, nullptr));
}

TEST(FreeTypeTextDevice, WithoutAFontNothingIsMeasuredOrDrawn)
{
    Canvas canvas(4, 4);
    Platform::TEXTMETRIC metrics;
    Platform::SIZE size;
    Platform::ABC abc;
    EXPECT_FALSE(canvas.dc.GetTextMetrics(metrics));
    EXPECT_FALSE(canvas.dc.GetTextExtentPoint32("a", 1, size));
    EXPECT_FALSE(canvas.dc.GetCharABCWidths('a', 'a', &abc));
    EXPECT_FALSE(canvas.dc.ExtTextOut(0, 0, 0, "a", 1, nullptr));
}

}  // namespace

TEST(FreeTypeTextDevice, GlyphCacheOfAFaceStaysBounded)
{
    FontPtr font = TimesNewRoman(-13, 400);
    ASSERT_TRUE(font);
    auto& freeType = static_cast<Platform::CFreeTypeFont&>(*font);
    // 5000 different numbers exceed the bound of 4096 checked below.
    for (uint32_t glyph = 0; glyph < 5000; ++glyph)
        freeType.Glyph(glyph);
    EXPECT_LE(freeType.CachedGlyphs(), 4096u);
    EXPECT_GT(freeType.CachedGlyphs(), 0u);
    EXPECT_GT(freeType.Glyph(freeType.GlyphOfCode('A')).width, 0) << "glyphs render again after a flush";
}
