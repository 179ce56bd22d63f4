// The print manager's layout rules that need no printer: link markup taken
// out of card bodies, bodies cut to what a page holds, the word wrap,
// greyscale pictures and pictures fitted to the page.
#include "tests/support/CodePageScope.h"
#include "tests/support/RecordingPrintTarget.h"
#include "tools/PrintLayout.h"

#include <gtest/gtest.h>

TEST(PrintLayout, LinkMarkupIsRemoved)
{
    const std::string sixteenDigits = "See @1234567890123456[x] here";
    const struct {
        std::string body;
        std::string printed;
    } kCases[] = {
        {"See @12[the wall] here", "See the wall here"},
        {"@7[a]@8[b]", "ab"},
        {"a ] b", "a  b"},
        {"a [b] c", "a b c"},
        {"mail@ home", "mail home"},
        {"@@3[x]", "x"},
        {"@12 [x]", " x"},
        {"@3[a@b[c]d", "abcd"},
        {"snake_case and 42", "snake_case and 42"},
        {"@123456789012345[fifteen]", "fifteen"},
        {sixteenDigits, sixteenDigits},
        {"", ""},
        {"@3[unclosed", "unclosed"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(RemoveLinkMarkup(c.body), c.printed) << c.body;
}

TEST(PrintLayout, MarkupBytesInsideDoubleByteCharactersAreText)
{
    CodePageScope shiftJis(932);
    // 0x81 0x40 is one character whose second byte is an at sign; 0x83 0x5B
    // one whose second byte is an opening bracket.
    const std::string body = "\x81\x40@5[\x83\x5B]";
    EXPECT_EQ(RemoveLinkMarkup(body), "\x81\x40\x83\x5B");
}

TEST(PrintLayout, TextWrapsAtBlanks)
{
    // Fixed advance: 5 pixels a byte for a font 10 high.
    CRecordingPrintTarget target(500, 500);
    const auto measure = [&](std::string_view line) { return target.MeasureLine(line, 10); };
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string_view> lines;
    } kCases[] = {
        {"aaaa bbbb cccc", 50, {"aaaa bbbb", "cccc"}},
        {"aaaa\tbbbb  cccc", 45, {"aaaa\tbbbb", "cccc"}},
        {"aaaaaaaaaaaa bb", 50, {"aaaaaaaaaaaa", "bb"}},
        {"one\ntwo three", 100, {"one", "two three"}},
        {"a\r\n\r\nb", 100, {"a", "", "b"}},
        {"   ", 100, {""}},
        {"", 100, {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Platform::WrapTextLines(c.text, c.width, measure), c.lines) << c.text;
    EXPECT_EQ(target.MeasureWrapped("aaaa bbbb cccc", 50, 10), 20);
}

TEST(PrintLayout, FitTextToRectBreaksAtTheLastBlankThatFits)
{
    CRecordingPrintTarget target(500, 500);
    // Two lines of ten bytes.
    const Platform::PrintRect twoLines{0, 100, 50, 120};
    const struct {
        const char* text;
        Platform::PrintRect rect;
        TextFit fit;
    } kCases[] = {
        {"aaaa bbbb cccc dddd", twoLines, {19, false, 19}},  // the last word is not measured
        {"aaaa bbbb cccc dddd eeee ffff", twoLines, {19, true, 20}},
        {"aaaa bbbb cccc dddd \t  eeee ffff", twoLines, {22, true, 23}},  // the last blank that fits
        {"aaaa bbbb cccc dddd eeee ", twoLines, {19, true, 20}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", twoLines, {30, false, 30}},
        {"aaaa bbbb", {0, 100, 50, 105}, {0, false, 0}},  // the first word does not fit
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbb cccc", twoLines, {40, false, 40}},  // a wide word takes one line
        {"", twoLines, {0, false, 0}},
    };
    for (const auto& c : kCases) {
        const TextFit fit = FitTextToRect(c.text, target, c.rect, 10);
        EXPECT_EQ(fit.length, c.fit.length) << c.text;
        EXPECT_EQ(fit.hasNext, c.fit.hasNext) << c.text;
        if (fit.hasNext) {
            EXPECT_EQ(fit.next, c.fit.next) << c.text;
        }
    }
}

TEST(PrintLayout, GreyscaleOfKnownPixels)
{
    // Blue, green, red bytes.
    std::vector<uint8_t> pixels = {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 10, 20, 30};
    ConvertToGreyscale(pixels.data(), 3, 2, 9);
    const uint8_t kGrey[] = {255, 0, 76, 149, 29, 21};
    for (size_t i = 0; i < std::size(kGrey); ++i)
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_EQ(pixels[i * 3 + channel], kGrey[i]) << "pixel " << i;
}

// Both forms of the conversion: the one picked for this machine and the one
// every machine runs.
const struct {
    const char* name;
    void (*convert)(uint8_t*, int32_t, int32_t, size_t);
} kGreyscaleForms[] = {{"picked", ConvertToGreyscale}, {"baseline", ConvertToGreyscaleBaseline}};

// Every colour there is, against the weighted sum in whole numbers.
TEST(PrintLayout, GreyscaleOfEveryColour)
{
    constexpr int32_t kSide = 256;
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    for (const auto& form : kGreyscaleForms)
        for (uint32_t red = 0; red < 256; ++red) {
            for (uint32_t green = 0; green < 256; ++green)
                for (uint32_t blue = 0; blue < 256; ++blue) {
                    uint8_t* p = &pixels[(green * kSide + blue) * 3];
                    p[0] = uint8_t(blue);
                    p[1] = uint8_t(green);
                    p[2] = uint8_t(red);
                }
            form.convert(pixels.data(), kSide, kSide, size_t(kSide) * 3);
            for (uint32_t green = 0; green < 256; ++green)
                for (uint32_t blue = 0; blue < 256; ++blue) {
                    const uint8_t grey = uint8_t((114 * blue + 587 * green + 299 * red) / 1000);
                    const uint8_t* p = &pixels[(green * kSide + blue) * 3];
                    ASSERT_TRUE(p[0] == grey && p[1] == grey && p[2] == grey)
                        << form.name << ": blue " << blue << " green " << green << " red " << red;
                }
        }
}

// Rows of any width: pairs of blocks, whole blocks of pixels and the ones
// left over, and the bytes past each row's pixels untouched.
TEST(PrintLayout, GreyscaleRowsOfAnyWidthKeepTheirPadding)
{
    for (const auto& form : kGreyscaleForms)
        for (const int32_t width : {1, 15, 16, 17, 31, 32, 37, 48, 53}) {
            constexpr int32_t kHeight = 3;
            const size_t pitch = size_t(width) * 3 + 7;
            std::vector<uint8_t> pixels(pitch * kHeight);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t(i * 37 + 11);
            const std::vector<uint8_t> before = pixels;
            form.convert(pixels.data(), width, kHeight, pitch);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const size_t column = i % pitch;
                if (column >= size_t(width) * 3) {
                    ASSERT_EQ(pixels[i], before[i]) << form.name << ": width " << width << " byte " << i;
                    continue;
                }
                const uint8_t* p = &before[i - column % 3];
                ASSERT_EQ(pixels[i], uint8_t((114 * p[0] + 587 * p[1] + 299 * p[2]) / 1000))
                    << form.name << ": width " << width << " byte " << i;
            }
        }
}

TEST(PrintLayout, PicturesFitThePageKeepingTheirShape)
{
    const struct {
        int32_t width, height;
        Platform::PrintRect rect;
    } kCases[] = {
        {400, 100, {0, 1400, 2400, 2000}},
        {100, 400, {775, 0, 1625, 3400}},
        {2400, 3400, {0, 0, 2400, 3400}},
        {1, 1, {0, 500, 2400, 2900}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FitPictureToPage(c.width, c.height, 2400, 3400), c.rect) << c.width << "x" << c.height;
}
