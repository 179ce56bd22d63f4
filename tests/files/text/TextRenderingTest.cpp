/*
 * Draws with a real font through FreeType into a small pixel buffer and checks the pixels against
 * the zones that the layout reports. Page holds buffer, device, manager and font together; its
 * constructor prepares the manager and creates the font, and Draw then selects that font and lays
 * out one text. Glyph sizes depend on the installed font, so the tests compare relations, such as
 * inside or outside a zone, rather than fixed positions.
 */
#include "files/text/Dudiri.h"
#include "platform/FreeTypeFont.h"
#include "platform/FreeTypeTextDevice.h"
#include "tests/support/CodePageScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 80;
// Opaque black fills the buffer at the start and marks a pixel as untouched in all the tests.
constexpr uint32_t kBlack = 0xFF000000u;

// The font manager's way: one text manager, the game's font, a layout into
// a rectangle of 32-bit pixels.
struct Page {
    explicit Page(uint8_t charSet = Platform::ANSI_CHARSET)
    {
        manager.Initialize(kDudiriVersion);
        manager.horizontalAlign = CTextManager::kNatural;
        manager.lineSpacingAdd = 1;
        manager.breakAnywhere = true;
        manager.font.description.height = 20;
        manager.font.description.width = 0;
        manager.font.description.weight = 700;
        manager.font.description.charSet = charSet;
        manager.font.description.faceName = "Times New Roman";
        // CreateFont takes no arguments and works from the description, so the fields above must
        // be set first.
        font = manager.font.CreateFont();
    }
    // Page owns the font that its constructor created.
    ~Page() { Platform::DeleteObject(font); }

    bool Draw(const std::string& source, CTextZoneList* zones)
    {
        // The manager holds only a pointer, and zone starts point into the same characters, so
        // Page keeps its own copy. The next Draw replaces it, after which zone starts from an
        // earlier call must not be used.
        text = source;
        manager.text = text.c_str();
        manager.textLength = static_cast<int32_t>(text.size());
        manager.font.Select(dc, font);
        manager.font.lineEnd = CTextFont::kLineEndCrLf;
        return manager.DrawText(dc, zones, nullptr);
    }

    bool InsideAnyZone(const CTextZoneList& zones, int x, int y) const
    {
        for (int i = 0; i < zones.GetCount(); ++i) {
            Platform::RECT r;
            zones.GetRect(i, &r);
            // Right and bottom edges do not belong to the zone, so zones that touch do not share
            // pixels.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        }
        return false;
    }

    // Must stay declared before dc: members are initialised in this order, and dc takes the
    // address of these pixels.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, kBlack);
    Platform::CFreeTypeTextDevice dc{{pixels.data(), kWidth, kHeight, kWidth}};
    CTextManager manager;
    Platform::HFONT font = nullptr;
    std::string text;
};

TEST(TextRendering, DrawingLandsInsideTheZones)
{
    Page page;
    ASSERT_NE(page.font, nullptr);
    page.manager.layout = {10, 5, 190, 75};
    CTextZoneList zones;
    ASSERT_TRUE(page.Draw("The lighthouse keeper lit his lamp.", &zones));
    // Where the lines break depends on the real glyph widths, so only a minimum is fixed.
    ASSERT_GE(zones.GetCount(), 2);
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (page.pixels[y * kWidth + x] == kBlack)
                continue;
            ++drawn;
            EXPECT_TRUE(page.InsideAnyZone(zones, x, y)) << x << "," << y;
        }
    }
    // Without this, a page on which nothing was drawn would pass, since the loop checks changed
    // pixels only.
    EXPECT_GT(drawn, 100);
}

TEST(TextRendering, OpaqueModeFillsTheBackgroundOfEveryLine)
{
    Page page;
    page.manager.layout = {0, 0, kWidth, kHeight};
    page.manager.transparent = 0;
    page.manager.textColor = Platform::Rgb(255, 255, 255);
    page.manager.backgroundColor = Platform::Rgb(0, 0, 255);
    CTextZoneList zones;
    ASSERT_TRUE(page.Draw("Opaque\r\nlines", &zones));
    ASSERT_EQ(zones.GetCount(), 2);
    // Inside the lines' boxes every pixel is the blue background or blue
    // blended toward the white text; outside nothing changes.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t pixel = page.pixels[y * kWidth + x];
            // The low byte is blue, which is 255 in both the background and the white text, so any
            // blend of the two keeps 0xFF there. Black has 0 and would fail.
            if (page.InsideAnyZone(zones, x, y))
                ASSERT_EQ(pixel & 0xFFu, 0xFFu) << x << "," << y;
            else
                ASSERT_EQ(pixel, kBlack) << x << "," << y;
        }
    }
}

TEST(TextRendering, MeasuringLeavesThePixelsAlone)
{
    Page page;
    // The bottom lies far below the 80 rows of the buffer, so height cannot limit the measurement.
    page.manager.layout = {0, 0, kWidth, 0xFFFFFF};
    page.manager.draw = false;
    CTextZoneList zones;
    ASSERT_TRUE(page.Draw("Measured", &zones));
    EXPECT_EQ(zones.GetCount(), 1);
    for (const uint32_t pixel : page.pixels)
        ASSERT_EQ(pixel, kBlack);
}

TEST(TextRendering, JapaneseBreaksBetweenCharactersAndHangsTheFullStop)
{
    CodePageScope scope(932);
    Page page(Platform::SHIFTJIS_CHARSET);
    ASSERT_NE(page.font, nullptr);
    // The width of a kana is needed before the layout can be set, so the font is selected here by
    // hand.
    page.dc.SelectObject(page.font);
    Platform::ABC abc;
    ASSERT_TRUE(page.dc.GetCharABCWidths(0x82A0, 0x82A0, &abc));
    // abcB is unsigned. The cast keeps the sum signed, so a negative A or C counts as such.
    const int full = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;  // every kana here is full width
    ASSERT_GT(full, 0);
    // Five and a half characters wide: five fit and the sixth sticks out, whether it is a kana or
    // the full stop.
    page.manager.layout = {0, 0, full * 5 + full / 2, kHeight};
    struct Case {
        const char* text;
        int expectLines;
        int expectSecondAt;
        bool expectHanging;
    };
    const Case cases[] = {
        // Six kana and a full stop: the sixth kana moves down, the stop with it.
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x81\x42", 2, 10, false},
        // Five kana and a full stop: the stop hangs past the right edge.
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x81\x42", 1, 0, true},
    };
    for (const Case& c : cases) {
        CTextZoneList zones;
        ASSERT_TRUE(page.Draw(c.text, &zones));
        ASSERT_EQ(zones.GetCount(), c.expectLines) << c.expectLines;
        const char* second = nullptr;
        if (c.expectLines > 1) {
            ASSERT_TRUE(zones.GetId(1, &second));
            // Five kana of two bytes each stay on the first line, so the second starts at byte 10.
            EXPECT_EQ(second - page.manager.text, c.expectSecondAt);
        }
        Platform::RECT r;
        ASSERT_TRUE(zones.GetRect(0, &r));
        // A hanging stop counts as part of its line: the zone ends at six widths, past the edge at
        // five and a half.
        EXPECT_EQ(r.right > page.manager.layout.right, c.expectHanging) << c.expectLines;
    }
}

}  // namespace
