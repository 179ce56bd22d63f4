/*
 * Checks the colour filter's two ways of working: adding a colour to pixels in memory, and drawing
 * a blended rectangle over the screen through the device. The 16-bit path goes through tables that
 * have to be built for the pixel layout first, while the 32-bit path is static and needs none.
 * Both take levels from 0 to 31, then width, height and the row length in pixels.
 */
#include "tests/ui/UiFixture.h"

#include "framework/DisplayData.h"
#include "framework/RenderStates.h"
#include "ui/ColorFilter.h"

#include <array>
#include <vector>

namespace {

TEST(ColorFilterAddTest, SixteenBitPixelsSaturatePerChannel)
{
    CColorFilter filter(0);
    filter.BuildAddTables(16);
    struct Case {
        uint16_t pixel;
        int32_t red, green, blue;
        uint16_t expect;
        const char* what;
    };
    // In 5:6:5 green has twice as many steps, so one level adds 2 to it: 0x0841 holds 1, 2, 1 and
    // becomes 2, 4, 2, which is 0x1082.
    const Case kCases[] = {
        {0xFFFF, 31, 31, 31, 0xFFFF, "white stays white"},
        {0xFFFF, 0, 0, 0, 0xFFFF, "nothing added"},
        {0x0000, 31, 0, 0, 0xF800, "pure red saturates the red field"},
        {0x0841, 1, 1, 1, 0x1082, "one level: red +1, green +2, blue +1"},
        {0x001F, 0, 0, 5, 0x001F, "blue saturates without carrying into green"},
        {0x07E0, 0, 3, 0, 0x07E0, "green saturates without carrying into red"},
    };
    for (const Case& c : kCases) {
        uint16_t pixel = c.pixel;
        filter.AddColor16(&pixel, c.red, c.green, c.blue, 1, 1, 1);
        EXPECT_EQ(pixel, c.expect) << c.what;
    }
    // Building again replaces the layout of the same filter. Two levels of green now add 2 at bit
    // 5, 0x40, which turns 0x7C1F into 0x7C5F.
    filter.BuildAddTables(15);
    uint16_t pixel = 0x7C1F;  // 5:5:5 red and blue full
    filter.AddColor16(&pixel, 0, 2, 0, 1, 1, 1);
    EXPECT_EQ(pixel, 0x7C5F) << "the 5:5:5 layout adds green at bits 5 to 9";
}

// Long rows (the wide path) give what the tables give pixel by pixel, for
// every 16-bit value in both layouts.
TEST(ColorFilterAddTest, WholeRowsMatchTheTablesForEveryPixel)
{
    for (int32_t layout : {16, 15}) {
        CColorFilter filter(0);
        filter.BuildAddTables(layout);
        for (const auto& [red, green, blue] : {std::array{0, 0, 0}, std::array{31, 0, 7}, std::array{3, 17, 31}}) {
            std::vector<uint16_t> row(65536), single(65536);
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = single[i] = static_cast<uint16_t>(i);
            filter.AddColor16(row.data(), red, green, blue, int32_t(row.size()), 1, int32_t(row.size()));
            // A width of 1 sends the pixels through one at a time, which gives the values the long
            // row has to match.
            for (uint16_t& pixel : single)
                filter.AddColor16(&pixel, red, green, blue, 1, 1, 1);
            ASSERT_EQ(row, single) << layout << " " << red << " " << green << " " << blue;
        }
    }
}

TEST(ColorFilterAddTest, ThirtyTwoBitPixelsGainEightTimesTheLevel)
{
    // Pure red: 31 levels add 248, every red of 7 or more saturates.
    std::vector<uint32_t> pixels = {0x80000000, 0x12070000, 0xFF060504, 0x00FFFFFF, 0xAB102030};
    CColorFilter::AddColor32(pixels.data(), 31, 0, 0, 5, 1, 5);
    // 0x07 + 0xF8 is exactly 0xFF, 0x06 gives 0xFE, and 0x10 would overflow and is held at 0xFF.
    // The top byte stays as it was.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0x80F80000, 0x12FF0000, 0xFFFE0504, 0x00FFFFFF, 0xABFF2030}));
    std::vector<uint32_t> odd(3 * 7, 0x00101010);
    // Five of the seven pixels in a row are to change; the last two show that the row length is
    // used for stepping but not for filling.
    CColorFilter::AddColor32(odd.data(), 1, 2, 3, 5, 3, 7);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(odd[size_t(y) * 7 + x], x < 5 ? 0x00182028u : 0x00101010u) << x << "," << y;
}

using ColorFilterTest = UiTest;

TEST_F(ColorFilterTest, DeviceDrawIsOneFullScreenRectangleInTheFilterColour)
{
    m_core->SetHardware(true);
    DisplayData().settings.width = 800;
    DisplayData().settings.height = 600;
    struct Case {
        // Kind 0 adds, with Direct3D's blend factor 2 (one) on both sides. Kinds 1 and 7 blend by
        // alpha, with 5 (source alpha) and 6 (inverse source alpha).
        int32_t kind;
        const char* source;
        const char* destination;
    };
    for (const Case& c : {Case{0, "2", "2"}, Case{1, "5", "6"}, Case{7, "5", "6"}}) {
        // Without this the states set for an earlier kind could satisfy the checks of a later one.
        m_device.ClearCalls();
        const size_t before = DrawnQuads().size();
        CColorFilter filter(c.kind);
        const uint32_t colour = 0x80FF0000;
        filter.Create(&colour);
        filter.Draw();
        ASSERT_EQ(DrawnQuads().size(), before + 1);
        const std::vector<UiTest::Corner> corners = DrawnQuads().at(before);
        // Direct3D 9 puts pixel centres on whole coordinates, so the rectangle is moved by half a
        // pixel: 800 - 0.5 = 799.5.
        EXPECT_FLOAT_EQ(corners[0].x, -0.5f);
        EXPECT_FLOAT_EQ(corners[2].x, 799.5f);
        EXPECT_FLOAT_EQ(corners[2].y, 599.5f);
        const std::vector<std::string> states = m_device.CallTexts(EDeviceCall::SetRenderState);
        const auto has = [&](const std::string& text) {
            return std::find(states.begin(), states.end(), text) != states.end();
        };
        EXPECT_TRUE(has(std::string("SetRenderState D3DRS_SRCBLEND ") + c.source)) << c.kind;
        EXPECT_TRUE(has(std::string("SetRenderState D3DRS_DESTBLEND ") + c.destination)) << c.kind;
        EXPECT_TRUE(has("SetRenderState D3DRS_TEXTUREFACTOR 2164195328")) << "0x80FF0000";
        // Drawing has to leave the blend state as it found it, or what is drawn next would be
        // blended too.
        EXPECT_FALSE(CDisplay::States().blend.Current().enable) << "states popped";
    }
}

}  // namespace
