/*
 * Checks how CFontManager measures text, renders it to a surface and draws it as textured quads.
 * The first tests call ConvertTextToAlpha and TileSide directly; the others use the UiTest
 * fixture, whose manager starts with the 13 game fonts. Text pixels become white texels with their
 * coverage in alpha, tiles carry these, and the texture factor brings the colour back at draw
 * time. Results are read from the calls recorded in m_device and from m_tiles. The manager keeps
 * its fonts, last line count, line list and first visible line between calls, so a test that sets
 * the last two resets them.
 */
#include "tests/ui/UiFixture.h"

#include "files/text/Dudiri.h"
#include "framework/Keyboard.h"
#include "framework/RenderStates.h"
#include "game/AdventureCore.h"
#include "platform/FreeTypeTextDevice.h"
#include "tests/support/CodePageScope.h"

#include <cstring>
#include <vector>

namespace {

using Quads = std::vector<std::vector<UiTest::Corner>>;

// Converts one pixel as a 1 x 1 image. The arguments run source, source pitch, target, target
// pitch, width, height, colour, with pitches counted in pixels.
uint32_t Convert(uint32_t pixel, uint32_t colour)
{
    uint32_t out = 0;
    CFontManager::ConvertTextToAlpha(&pixel, 1, &out, 1, 1, 1, colour);
    return out;
}

TEST(FontManagerAlphaTest, TextPixelsBecomeWhiteWithTheirCoverageAsAlpha)
{
    struct Case {
        uint32_t colour;
        uint32_t pixel;
        uint32_t expect;
        const char* what;
    };
    // The colour's largest channel, c, sets the rule. Up to 128 the text is dark on white, and
    // alpha rises from 0 at value 255 to 255 at c. Above 128 it is light on black, and alpha rises
    // from 0 at value 0 to 192 at c, while a pixel equal to the colour gets 255. Division
    // truncates: 254 * 192 / 255 = 191.25 gives 0xBF, and 128 * 192 / 255 = 96.4 gives 0x60.
    const Case kCases[] = {
        {0xFFFF0000, 0xFF000000, 0x00FFFFFF, "light text: black background is transparent"},
        {0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF, "the exact colour is opaque"},
        {0xFFFF0000, 0xFFFE0000, 0xBFFFFFFF, "light edges reach at most 192: 254 * 192 / 255"},
        {0xFFFF0000, 0xFF800000, 0x60FFFFFF, "half red gives 96"},
        {0xFF000080, 0xFFFFFFFF, 0x00FFFFFF, "dark text: white background is transparent"},
        {0xFF000080, 0xFF000080, 0xFFFFFFFF, "dark text: its own colour is opaque"},
        {0xFF000080, 0xFF8080C0, 0x7EFFFFFF, "(192 - 255) * 255 / (128 - 255) = 126"},
        {0xFF808080, 0xFFC0C0C0, 0x7EFFFFFF, "c = 128 counts as dark: (192 - 255) * 255 / (128 - 255)"},
        {0xFF818181, 0xFF000000, 0x00FFFFFF, "c = 129 counts as light: black is the background"},
        {0xFF00FF00, 0xFF008000, 0x60FFFFFF, "green dominates when it is the largest"},
        {0xFF0000FF, 0xFF000040, 0x30FFFFFF, "blue dominates over a smaller red and green"},
        {0xFF000080, 0xFF000000, 0xFFFFFFFF, "darker than the colour stays opaque, never wraps"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Convert(c.pixel, c.colour), c.expect) << c.what;
}

// Every value of every channel, in rows long enough for the wide path, against
// the rule written plainly.
TEST(FontManagerAlphaTest, WholeRowsFollowTheRuleForEveryChannelValue)
{
    // The six colours cover light and dark text, each dominant channel and a tie of all three.
    // Each is run over 771 pixels: 256 values of blue, then green, then red, followed by the
    // colour itself, black and white.
    for (uint32_t colour : {0xFFFF0000u, 0xFF000080u, 0xFF808080u, 0xFF81C0FFu, 0xFF10F010u, 0xFF202040u}) {
        std::vector<uint32_t> source, target(768 + 3);
        for (int shift : {0, 8, 16})
            for (uint32_t value = 0; value < 256; ++value)
                source.push_back(0xFF000000u | (value << shift));
        source.push_back(colour);
        source.push_back(0xFF000000u);
        source.push_back(0xFFFFFFFFu);
        CFontManager::ConvertTextToAlpha(source.data(), 0, target.data(), 0, int32_t(source.size()), 1, colour);
        const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
        const bool dark = std::max({r, g, b}) <= 128;
        // On a tie green goes before blue and blue before red. The choice matters for grey text:
        // with 0x808080 a pixel that has only blue reads as 0, since green is looked at.
        const int shift = (g >= r && g >= b) ? 8 : (b >= r && b >= g) ? 0 : 16;
        const int32_t v = int32_t((colour >> shift) & 0xFF), base = dark ? 255 : 0, scale = dark ? 255 : 192;
        for (size_t i = 0; i < source.size(); ++i) {
            const uint32_t pixel = source[i] & 0xFFFFFF;
            const int32_t value = int32_t((pixel >> shift) & 0xFF);
            // The divisor cannot be 0: v is at most 128 against a base of 255, or at least 129
            // against 0. For 0xFF202040 v is 64, so a value of 160 gives -95 * 255 / -191 = 126,
            // while 0 gives 340 and needs the clamp.
            const uint32_t alpha = uint32_t(std::clamp((value - base) * scale / (v - base), 0, 255));
            const uint32_t expect = pixel == (colour & 0xFFFFFF) ? 0xFFFFFFFFu : (alpha << 24) | 0xFFFFFF;
            ASSERT_EQ(target[i], expect) << std::hex << colour << " pixel " << source[i];
        }
    }
}

TEST(FontManagerAlphaTest, RowsFollowTheirPitches)
{
    // Source rows start 3 pixels apart and target rows 4, with 2 pixels converted in each. The
    // 0x12345678 entries pad the source; a wrong source pitch would pull one into the second row
    // at target[4].
    const uint32_t source[6] = {0xFF000000, 0xFFFFFFFF, 0x12345678, 0xFFFFFFFF, 0xFF000000, 0x12345678};
    uint32_t target[8] = {};
    CFontManager::ConvertTextToAlpha(source, 3, target, 4, 2, 2, 0xFFFFFFFF);
    EXPECT_EQ(target[0], 0x00FFFFFFu);
    EXPECT_EQ(target[1], 0xFFFFFFFFu);
    EXPECT_EQ(target[2], 0u) << "beyond the width";
    EXPECT_EQ(target[4], 0xFFFFFFFFu);
    EXPECT_EQ(target[5], 0x00FFFFFFu);
}

TEST(FontManagerAlphaTest, TileSidesArePowersOfTwoAboveTheLargerSide)
{
    struct Case {
        int32_t width, height, side;
    };
    // The side has to be strictly above the larger dimension: 15 fits in 16, but 16 takes 32 and
    // 128 takes 256. The side stops at 256, so an area of 300 needs more than one tile.
    const Case kCases[] = {{10, 15, 16}, {10, 16, 32}, {16, 10, 32}, {63, 2, 64}, {127, 127, 128},
                           {128, 1, 256}, {300, 40, 256}, {1024, 20, 256}};
    for (const Case& c : kCases)
        EXPECT_EQ(CFontManager::TileSide(c.width, c.height), c.side) << c.width << "x" << c.height;
}

using FontManagerTest = UiTest;

TEST_F(FontManagerTest, SmallAreaUsesOneTileOfTheNextSide)
{
    // Fills exactly the area drawn below, since the right and bottom of a CViewport are inclusive:
    // 100 to 115 is 16 columns and 50 to 59 is 10 rows.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 16; ++x)
            *reinterpret_cast<uint32_t*>(m_scratch.PixelAt(100 + x, 50 + y)) = 0xFFFFFFFF;
    const uint32_t white = 0xFFFFFFFF;
    Fonts().DrawTextTexture(m_scratch, CViewport(100, 50, 115, 59), 10, 20, &white);
    EXPECT_EQ(AskedTiles(), (std::vector<int32_t>{32}));
    const Quads quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_GE(quads[0].size(), 3u);
    const UiTest::Corner& first = quads[0][0];
    // The quad starts at the area's corner plus the offset passed in, less half a pixel that lines
    // texels up with screen pixels: 100 + 10 - 0.5 and 50 + 20 - 0.5.
    EXPECT_FLOAT_EQ(first.x, 109.5f);
    EXPECT_FLOAT_EQ(first.y, 69.5f);
    EXPECT_FLOAT_EQ(first.u, 0.0f);
    EXPECT_FLOAT_EQ(first.v, 0.0f);
    const UiTest::Corner& opposite = quads[0][2];
    EXPECT_FLOAT_EQ(opposite.x, 125.5f);
    EXPECT_FLOAT_EQ(opposite.y, 79.5f);
    EXPECT_FLOAT_EQ(opposite.u, 0.5f);
    EXPECT_FLOAT_EQ(opposite.v, 10.0f / 32.0f);
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(m_tiles.at(32)->surface.PixelAt(15, 9)), 0xFFFFFFFFu);
}

TEST_F(FontManagerTest, WideAreaIsCutIntoTilesOfTheLargestSide)
{
    const uint32_t white = 0xFFFFFFFF;
    // The area of 300 x 40 passes the 256 limit across but not down. The first tile takes columns
    // 0 to 255, the second the 44 from 256 to 299, and both meet at 255.5 without gap or overlap.
    Fonts().DrawTextTexture(m_scratch, CViewport(0, 0, 299, 39), 0, 0, &white);
    const Quads quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 2u) << "one row of two tiles";
    EXPECT_FLOAT_EQ(quads[0][0].x, -0.5f);
    EXPECT_FLOAT_EQ(quads[0][2].x, 255.5f);
    EXPECT_FLOAT_EQ(quads[0][2].u, 1.0f);
    EXPECT_FLOAT_EQ(quads[1][0].x, 255.5f);
    EXPECT_FLOAT_EQ(quads[1][2].x, 299.5f);
    EXPECT_FLOAT_EQ(quads[1][2].u, 44.0f / 256.0f) << "the second tile holds 44 columns";
    EXPECT_FLOAT_EQ(quads[1][2].v, 40.0f / 256.0f);
}

TEST_F(FontManagerTest, TileDrawingBlendsInTheTextColourAndRestoresTheStates)
{
    const uint32_t colour = 0xFF204080;
    Fonts().DrawTextTexture(m_scratch, CViewport(0, 0, 9, 9), 0, 0, &colour);
    EXPECT_FALSE(CDisplay::States().blend.Current().enable) << "states popped";
    const std::vector<std::string> states = m_device.CallTexts(EDeviceCall::SetRenderState);
    const auto has = [&](const std::string& text) {
        return std::find(states.begin(), states.end(), text) != states.end();
    };
    EXPECT_TRUE(has("SetRenderState D3DRS_ALPHABLENDENABLE 1"));
    // Factors 5 and 6 are Direct3D's source alpha and inverse source alpha, so the coverage in the
    // texels weighs the text colour against the screen.
    EXPECT_TRUE(has("SetRenderState D3DRS_SRCBLEND 5"));
    EXPECT_TRUE(has("SetRenderState D3DRS_DESTBLEND 6"));
    EXPECT_TRUE(has("SetRenderState D3DRS_TEXTUREFACTOR 4280303744")) << "0xFF204080";
}

TEST_F(FontManagerTest, DeveloperModeShowsTilesUnblendedWithARedOutlineWhileBIsHeld)
{
    m_core->SetDevMode(true);
    // The key is down for this one draw only and let go before the first ASSERT, which would
    // otherwise leave the test with the key still held.
    GetKeyboard().SetKeyDown(48, true);
    const uint32_t white = 0xFFFFFFFF;
    Fonts().DrawTextTexture(m_scratch, CViewport(0, 0, 9, 9), 5, 5, &white);
    GetKeyboard().SetKeyDown(48, false);
    const Quads quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 2u) << "the tile, then the outline";
    EXPECT_FLOAT_EQ(quads[1][0].x, 4.5f);
    // Ten columns would put the tile's right edge at 5 + 10 - 0.5 = 14.5. The outline runs along
    // the last column instead, at 5 + 9 - 0.5.
    EXPECT_FLOAT_EQ(quads[1][2].x, 13.5f);
    const std::vector<std::string> states = m_device.CallTexts(EDeviceCall::SetRenderState);
    EXPECT_EQ(std::count(states.begin(), states.end(), "SetRenderState D3DRS_ALPHABLENDENABLE 1"), 0);
    EXPECT_NE(std::find(states.begin(), states.end(), "SetRenderState D3DRS_TEXTUREFACTOR 4294901760"),
              states.end())
        << "the outline in opaque red";
}

TEST_F(FontManagerTest, InitMakesEveryGameFontAtItsCellHeight)
{
    ASSERT_EQ(Fonts().GetFontCount(), 13u);
    std::vector<uint32_t> pixels(4, 0);
    Platform::CFreeTypeTextDevice dc({pixels.data(), 2, 2, 2});
    for (uint8_t slot = 0; slot < 13; ++slot) {
        dc.SelectObject(Fonts().GetFontHandle(slot));
        Platform::TEXTMETRIC metrics;
        ASSERT_TRUE(dc.GetTextMetrics(metrics));
        EXPECT_EQ(metrics.tmHeight, CAdventureCore::GetFontTable()[slot].height) << int(slot);
    }
}

TEST_F(FontManagerTest, InitStopsAtTheFirstRefusedFontAndKeepsThoseMade)
{
    // The empty record in the middle is refused. Init stops there, so the third record is not made
    // although it holds a game font, and the count stays at 1. The fixture's 13 fonts are gone as
    // well: a failed Init does not bring the earlier set back.
    FontRecord records[3] = {CAdventureCore::GetFontTable()[0], {}, CAdventureCore::GetFontTable()[1]};
    EXPECT_FALSE(Fonts().Init(3, records, 0));
    EXPECT_EQ(Fonts().GetFontCount(), 1u);
    EXPECT_NE(Fonts().GetFontHandle(0), nullptr);
    Fonts().ReleaseFonts();
    EXPECT_EQ(Fonts().GetFontCount(), 0u);
}

TEST_F(FontManagerTest, RefusedFontOrTextMeasuresAndDrawsNothing)
{
    const uint32_t colour = 0xFFFFFFFF;
    TextBox box{0, 0, -1, -1};
    struct Case {
        const char* text;
        uint8_t font;
    };
    // Font 13 is one past the last slot, as the 13 fonts sit in slots 0 to 12. A missing text and
    // a missing font are refused alike.
    for (const Case& c : {Case{nullptr, 0}, Case{"Text", 13}}) {
        EXPECT_FALSE(Fonts().ComputeTextBox(&box, &m_scratch, c.text, c.font, 0, 0, false));
        EXPECT_EQ(Fonts().MeasureTextHeight(200, &m_scratch, c.text, c.font, 0, 0, false, nullptr), 0);
        EXPECT_EQ(Fonts().MeasureTextRect(200, 50, &m_scratch, c.text, c.font, 0, 0, false, nullptr),
                  CViewport(0, 0, 0, 0));
        EXPECT_FALSE(Fonts().RenderText(&m_scratch, c.text, c.font, &colour, 200, 50, 0, 0, false, nullptr));
        EXPECT_FALSE(Fonts().DrawText(&m_scratch, c.text, c.font, &colour, 0, 0, 200, 50, 0, 0, false));
    }
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
}

TEST_F(FontManagerTest, SoftwareModeDrawsNoText)
{
    Fonts().SetTextTargets({});  // the core's: no screen copy nor tiles without the hardware option
    const uint32_t colour = 0xFFFFFFFF;
    EXPECT_FALSE(Fonts().DrawText(&m_scratch, "Text", 1, &colour, 0, 0, 200, 50, 0, 0, false));
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
}

TEST_F(FontManagerTest, DrawTextPutsTheMeasuredTextAtThePointAndNothingWhollyOutside)
{
    const uint32_t colour = 0xFFFFFF00;
    ASSERT_TRUE(Fonts().DrawText(&m_scratch, "Label", 1, &colour, 100, 40, 200, 30, 0, 0, false));
    const CViewport rect = Fonts().MeasureTextRect(200, 30, &m_scratch, "Label", 1, 0, 0, false, nullptr);
    const Quads quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0][0].x, 100 + rect.left - 0.5f);
    EXPECT_FLOAT_EQ(quads[0][0].y, 40 + rect.top - 0.5f);
    EXPECT_FLOAT_EQ(quads[0][2].x, 100 + rect.right + 0.5f);
    m_device.ClearCalls();
    // Right-aligned in a box that ends left of the surface: wholly outside.
    CBufferSurface small(8, 8, CPixelFormat::kX8R8G8B8);
    // Alignment 1 ends the text near column 399 of the 400 wide box, while the surface has only
    // columns 0 to 7. Having nothing to show is not a failure, so the answer stays true.
    EXPECT_TRUE(Fonts().DrawText(&small, "A much longer label", 1, &colour, 0, 0, 400, 30, 1, 0, false));
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u);
}

TEST_F(FontManagerTest, MeasuresFoldOverTheLaidOutLines)
{
    const char* text = "The keeper climbed the stairs of the lighthouse and lit the lamp once more.";
    CTextZoneList lines;
    const int32_t height = Fonts().MeasureTextHeight(150, &m_scratch, text, 1, 0, 0, false, &lines);
    // The count belongs to the last layout, so it is read before the next measure replaces it.
    const int32_t count = Fonts().GetLineCount();
    ASSERT_GE(count, 3) << "150 pixels hold a few words a line";
    EXPECT_EQ(lines.GetCount(), count);
    Platform::RECT first, last;
    lines.GetRect(0, &first);
    lines.GetRect(count - 1, &last);
    EXPECT_EQ(height, last.bottom - first.top);
    EXPECT_EQ(first.bottom - first.top, 20) << "font 1 is 20 pixels high";

    const CViewport rect = Fonts().MeasureTextRect(150, 600, &m_scratch, text, 1, 0, 0, false, nullptr);
    EXPECT_EQ(rect.top, first.top);
    EXPECT_EQ(rect.bottom, last.bottom - 1);
    EXPECT_LE(rect.right, 149);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(Fonts().GetLineCount(), count);

    TextBox box{10, 20, 150, -1};
    ASSERT_TRUE(Fonts().ComputeTextBox(&box, &m_scratch, text, 1, 0, 0, false));
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 20);
    // Both sizes come out one larger than the text. With a left of 0 and a last column of 140,
    // rect.right is 140, the exclusive right edge is 141 and w is 142.
    EXPECT_EQ(box.w, rect.right + 1 - rect.left + 1) << "largest right - x + 1";
    EXPECT_EQ(box.h, height + 1);
}

TEST_F(FontManagerTest, MeasuredWidthOfMinusOneReachesTheScreenEdge)
{
    const char* text = "A short label";
    // The width runs from x = 700 to the screen's edge at 800. As w is right - x + 1, the sum x +
    // w - 1 gives the right edge back wherever the text starts.
    TextBox wide{700, 0, -1, -1};
    ASSERT_TRUE(Fonts().ComputeTextBox(&wide, &m_scratch, text, 1, 1, 0, false));
    EXPECT_EQ(wide.x + wide.w - 1, 800) << "right aligned against the right edge of the screen";
    TextBox huge{0, 0, 5000, 5000};
    ASSERT_TRUE(Fonts().ComputeTextBox(&huge, &m_scratch, text, 1, 1, 1, false));
    EXPECT_EQ(huge.x + huge.w - 1, 800);
    EXPECT_EQ(huge.y + huge.h - 1, 599) << "bottom aligned, one pixel of line gap above the screen's bottom";
}

TEST_F(FontManagerTest, FirstVisibleLineStartsTheLayoutThereUnlessPastTheList)
{
    const char* text = "One\r\nTwo\r\nThree\r\nFour";
    CTextZoneList lines;
    Fonts().MeasureTextHeight(400, &m_scratch, text, 1, 0, 0, false, &lines);
    ASSERT_EQ(lines.GetCount(), 4);
    Fonts().SetLineList(&lines);
    struct Case {
        int32_t first;
        int32_t lines;
    };
    for (const Case& c : {Case{0, 4}, Case{2, 2}, Case{3, 1}, Case{4, 4}, Case{50, 4}, Case{-1, 4}}) {
        Fonts().SetFirstVisibleLine(c.first);
        Fonts().MeasureTextRect(400, 600, &m_scratch, text, 1, 0, 0, false, nullptr);
        EXPECT_EQ(Fonts().GetLineCount(), c.lines) << c.first;
    }
    const std::string other = "Another text\r\nof two lines";
    Fonts().SetFirstVisibleLine(2);
    Fonts().MeasureTextRect(400, 600, &m_scratch, other.c_str(), 1, 0, 0, false, nullptr);
    EXPECT_EQ(Fonts().GetLineCount(), 2) << "a line list of another text is not followed";
    Fonts().SetFirstVisibleLine(0);
    // The list is a local handed over by address, so the manager has to drop it before the test
    // ends and destroys it.
    Fonts().SetLineList(nullptr);
}

TEST_F(FontManagerTest, RenderTextClearsOnlyTheAreaToTheBackgroundOfTheColour)
{
    struct Case {
        uint32_t colour;
        uint32_t background;
    };
    // The background follows the same split at 128 as ConvertTextToAlpha, so that untouched
    // background later converts to alpha 0: white behind dark text, black behind light text.
    for (const Case& c : {Case{0xFF000080, 0xFFFFFFFF}, Case{0xFF808080, 0xFFFFFFFF}, Case{0xFFFF0000, 0xFF000000}}) {
        CBufferSurface surface(64, 32, CPixelFormat::kX8R8G8B8);
        std::fill_n(reinterpret_cast<uint32_t*>(surface.bits), 64 * 32, 0x12345678u);
        const CViewport area(4, 2, 59, 29);
        ASSERT_TRUE(Fonts().RenderText(&surface, "Hi", 1, &c.colour, 64, 32, 0, 0, false, &area));
        const auto pixel = [&](int32_t x, int32_t y) { return *reinterpret_cast<uint32_t*>(surface.PixelAt(x, y)); };
        EXPECT_EQ(pixel(1, 31), 0x12345678u) << "left of the area, where no text lands";
        EXPECT_EQ(pixel(61, 1), 0x12345678u) << "right of it";
        EXPECT_EQ(pixel(30, 30), 0x12345678u) << "below it";
        EXPECT_EQ(pixel(58, 28), c.background) << std::hex << c.colour;
        int inked = 0;
        for (int32_t y = 2; y <= 29; ++y)
            for (int32_t x = 4; x <= 59; ++x)
                inked += (pixel(x, y) & 0xFFFFFF) == (c.colour & 0xFFFFFF);
        EXPECT_GT(inked, 10) << "the text is drawn in its colour";
    }
}

// How many bright pixels a text drawn in white on black has.
int InkOf(CFontManager& fonts, const char* text, uint8_t font = 1)
{
    CBufferSurface surface(64, 40, CPixelFormat::kX8R8G8B8);
    const uint32_t white = 0xFFFFFFFF;
    EXPECT_TRUE(fonts.RenderText(&surface, text, font, &white, 64, 40, 0, 0, false, nullptr));
    int ink = 0;
    for (int32_t i = 0; i < 64 * 40; ++i)
        ink += (reinterpret_cast<uint32_t*>(surface.bits)[i] & 0xFF) > 128;
    return ink;
}

TEST_F(FontManagerTest, CodePageBytesReachTheirGlyphs)
{
    struct Case {
        int codePage;
        int32_t charSet;
        const char* text;
        const char* same;  // the same letter in ASCII, or null for none
    };
    const Case kCases[] = {
        {1252, 0, "\xC9", nullptr},        // E acute
        {1250, 238, "\x8A", nullptr},      // S caron
        {1251, 204, "\xC0", "A"},          // Cyrillic A, drawn like the Latin one
        {1251, 204, "\xC6", nullptr},      // Cyrillic ZHE
    };
    for (const Case& c : kCases) {
        CodePageScope scope(c.codePage);
        ASSERT_TRUE(Fonts().Init(CAdventureCore::GetFontTableSize(), CAdventureCore::GetFontTable(), c.charSet));
        const int ink = InkOf(Fonts(), c.text);
        EXPECT_GT(ink, 20) << c.codePage << " " << int(uint8_t(c.text[0]));
        if (c.same)
            EXPECT_NEAR(ink, InkOf(Fonts(), c.same), 8) << c.codePage;
    }
}

TEST_F(FontManagerTest, ShiftJisBytesReachJapaneseGlyphs)
{
    CodePageScope scope(932);
    // Makes a single font from the table's second record. It therefore sits in slot 0, which is
    // what InkOf gets below.
    ASSERT_TRUE(Fonts().Init(1, CAdventureCore::GetFontTable() + 1, 128));
    std::vector<uint32_t> pixels(4, 0);
    Platform::CFreeTypeTextDevice dc({pixels.data(), 2, 2, 2});
    dc.SelectObject(Fonts().GetFontHandle(0));
    Platform::TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    // When no installed font fits character set 128, the font made reports another set, and the
    // ink counts below would measure the wrong glyphs.
    if (metrics.tmCharSet != 128)
        GTEST_SKIP() << "no Japanese font installed";
    EXPECT_GT(InkOf(Fonts(), "\x93\xFA", 0), 40) << "the character for sun";
    // The second byte, 0x40, is '@' in ASCII, so any reading that took the pair apart would leave
    // ink here.
    EXPECT_EQ(InkOf(Fonts(), "\x81\x40", 0), 0) << "the ideographic space";
}

}  // namespace
