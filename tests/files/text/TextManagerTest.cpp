/*
 * Runs complete layouts through CTextManager and compares the draw calls recorded by the fake
 * device, the paragraphs, or the zones with positions worked out by hand. A test sets fields on
 * the fixture's manager, then Run passes the text in and lays it out; splitting into paragraphs
 * comes first, then breaking into lines, then alignment. Characters and lines are 10 pixels wide
 * and high, and the rectangle is 100 wide unless a test changes it. Zones hold a rectangle and a
 * pointer into the text for each line, which is also how a later page can continue.
 */
#include "tests/support/TextLayoutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    std::string text;
    int x;
    int y;
    // Lets EXPECT_EQ compare whole vectors of lines, with text and both coordinates exact.
    bool operator==(const Line&) const = default;
};

// Found by GoogleTest through the namespace of Line, so a failed comparison prints text and
// position instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << "{\"" << line.text << "\", " << line.x << ", " << line.y << "}";
}

// Keeps the order of the draw calls, so the tests also fix the order in which lines are drawn.
std::vector<Line> Drawn(const CFixedWidthTextDevice& dc)
{
    std::vector<Line> lines;
    for (const auto& call : dc.draws)
        lines.push_back({call.text, call.x, call.y});
    return lines;
}

// FirstParagraph starts the walk and NextParagraph goes on from a position kept in the manager, so
// two walks over one manager cannot be nested. Null ends it.
std::vector<std::string> Paragraphs(CTextManager& manager)
{
    std::vector<std::string> out;
    for (const CTextParagraph* p = manager.FirstParagraph(); p; p = manager.NextParagraph())
        out.push_back(p->copy);
    return out;
}

// A line end separates paragraphs rather than closing them: "abc\n" gives a second, empty one, and
// an empty text still gives one. Characters that belong to another convention stay in the
// paragraph, such as the '\r' of "a\r\nb" under LF.
TEST(TextManager, SplitsParagraphsAtTheLineEndsOfItsConvention)
{
    struct Case {
        const char* text;
        int32_t lineEnd;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"abc", CTextFont::kLineEndLf, {"abc"}},
        {"abc\n", CTextFont::kLineEndLf, {"abc", ""}},
        {"a\n\nb", CTextFont::kLineEndLf, {"a", "", "b"}},
        {"a\r\nb", CTextFont::kLineEndCrLf, {"a", "b"}},
        {"a\r\nb", CTextFont::kLineEndLf, {"a\r", "b"}},
        {"a\rb", CTextFont::kLineEndCr, {"a", "b"}},
        {"a\rb", CTextFont::kLineEndCrLf, {"a\rb"}},
        {"a\nb", CTextFont::kLineEndCr, {"a\nb"}},
        {"", CTextFont::kLineEndCrLf, {""}},
    };
    for (const Case& c : cases) {
        CTextLayoutFixture f;
        f.manager.font.lineEnd = c.lineEnd;
        ASSERT_TRUE(f.Run(c.text));
        EXPECT_EQ(Paragraphs(f.manager), c.expect) << c.text << " with convention " << c.lineEnd;
    }
}

// "aaaa bbbb !" needs 110 pixels, but the mark may not start a line, so the break falls back to
// the first space. Without breakAnywhere a long word runs past the edge uncut. With it a line
// takes at least one character even at width 5 or -20, which keeps the layout moving forward.
// Spaces that overflow after a word vanish without making a new line, while a paragraph of spaces
// alone is cut like a word.
TEST(TextManager, BreaksLines)
{
    struct Case {
        const char* text;
        bool breakAnywhere;
        int32_t right;
        std::vector<Line> expect;
    };
    const Case cases[] = {
        {"hello world again", true, 100, {{"hello", 0, 0}, {"world", 0, 10}, {"again", 0, 20}}},
        {"aaaa bbbb !", true, 100, {{"aaaa", 0, 0}, {"bbbb !", 0, 10}}},
        {"abcdefghijklmno", true, 100, {{"abcdefghij", 0, 0}, {"klmno", 0, 10}}},
        {"abcdefghijklmno pq", false, 100, {{"abcdefghijklmno", 0, 0}, {"pq", 0, 10}}},
        {"abc", true, 5, {{"a", 0, 0}, {"b", 0, 10}, {"c", 0, 20}}},
        {"abc", false, 5, {{"abc", 0, 0}}},
        {"a\n\nb", true, 100, {{"a", 0, 0}, {"", 0, 10}, {"b", 0, 20}}},
        {"               ", true, 100, {{"          ", 0, 0}, {"     ", 0, 10}}},
        {"aaaa bbbbb    ", true, 100, {{"aaaa bbbbb", 0, 0}}},
        {"aaaa bbbbb    \ncc", true, 100, {{"aaaa bbbbb", 0, 0}, {"cc", 0, 10}}},
        {"", true, 100, {{"", 0, 0}}},
        {"ab", true, -20, {{"a", 0, 0}, {"b", 0, 10}}},
    };
    for (const Case& c : cases) {
        CTextLayoutFixture f;
        f.manager.breakAnywhere = c.breakAnywhere;
        // The left edge is at 0, so right is also the width, and -20 gives a rectangle with
        // negative width.
        f.manager.layout.right = c.right;
        ASSERT_TRUE(f.Run(c.text)) << c.text;
        EXPECT_EQ(Drawn(f.dc), c.expect) << '"' << c.text << "\" width " << c.right;
    }
}

// Right alignment starts at 100 - 80 = 20 and 100 - 50 = 50, centring at half of each. kNatural
// follows the reading direction, so the Hebrew set lands on the right. Justified text fills the
// first line from 0, and its short last line goes to the natural side.
TEST(TextManager, AlignsHorizontally)
{
    struct Case {
        int32_t align;
        uint8_t charSet;
        std::vector<int> expectX;
    };
    // "aa bb cc dd ee" breaks into "aa bb cc" (80 pixels) and "dd ee" (50).
    const Case cases[] = {
        {CTextManager::kLeft, Platform::ANSI_CHARSET, {0, 0}},
        {CTextManager::kRight, Platform::ANSI_CHARSET, {20, 50}},
        {CTextManager::kCentred, Platform::ANSI_CHARSET, {10, 25}},
        {CTextManager::kNatural, Platform::ANSI_CHARSET, {0, 0}},
        {CTextManager::kNatural, Platform::HEBREW_CHARSET, {20, 50}},
        {CTextManager::kJustified, Platform::ANSI_CHARSET, {0, 0}},
        {CTextManager::kJustified, Platform::HEBREW_CHARSET, {0, 50}},
    };
    for (const Case& c : cases) {
        CTextLayoutFixture f;
        f.gdiFont.charSet = c.charSet;
        f.manager.horizontalAlign = c.align;
        ASSERT_TRUE(f.Run("aa bb cc dd ee"));
        ASSERT_EQ(f.dc.draws.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(f.dc.draws[i].x, c.expectX[i]) << "align " << c.align << " charset " << int(c.charSet);
    }
}

// A paragraph's last line keeps its plain width, and the next paragraph starts stretching again.
// The second part switches that exception off.
TEST(TextManager, JustifiesAllButTheLastLineOfAParagraph)
{
    CTextLayoutFixture f;
    f.manager.horizontalAlign = CTextManager::kJustified;
    CTextZoneList zones;
    ASSERT_TRUE(f.Run("aa bb cc dd ee\naa bb cc dd ee", &zones));
    ASSERT_EQ(f.dc.draws.size(), 4u);
    // 20 spare pixels over the two spaces of "aa bb cc".
    EXPECT_EQ(f.dc.draws[0].dx, (std::vector<int>{10, 10, 20, 10, 10, 20, 10, 10}));
    // "dd ee" ends its paragraph, so its space keeps 10 pixels although 50 are spare.
    EXPECT_EQ(f.dc.draws[1].dx, (std::vector<int>{10, 10, 10, 10, 10}));
    EXPECT_EQ(f.dc.draws[2].dx, f.dc.draws[0].dx);
    Platform::RECT rect;
    ASSERT_TRUE(zones.GetRect(0, &rect));
    // The zone covers the stretched line, not the 80 pixels of its natural width.
    EXPECT_EQ(rect.right, 100);

    CTextLayoutFixture last;
    last.manager.horizontalAlign = CTextManager::kJustified;
    last.manager.justifyLastLines = true;
    ASSERT_TRUE(last.Run("aa bb cc dd ee"));
    // The 50 spare pixels all go to the only space: 10 + 50 = 60.
    EXPECT_EQ(last.dc.draws[1].dx, (std::vector<int>{10, 10, 60, 10, 10}));
}

TEST(TextManager, AlignsVertically)
{
    struct Case {
        const char* text;
        int32_t align;
        int32_t percent;
        int32_t add;
        std::vector<int> expectY;
    };
    const Case cases[] = {
        {"a\nb\nc", CTextManager::kTop, 150, 1, {0, 17, 33}},
        {"a\nb\nc", CTextManager::kBottom, 150, 1, {51, 68, 84}},
        {"a\nb\nc", CTextManager::kMiddle, 100, 0, {35, 45, 55}},
        {"a\nb\nc", CTextManager::kSpread, 100, 0, {0, 45, 90}},
        {"a\nb\nc\nd", CTextManager::kSpread, 100, 0, {0, 30, 60, 90}},
        {"a\nb\nc", CTextManager::kSpread, 150, 1, {0, 42, 84}},
        {"a", CTextManager::kSpread, 100, 0, {0}},
    };
    for (const Case& c : cases) {
        CTextLayoutFixture f;
        f.manager.layout.bottom = 100;
        f.manager.verticalAlign = c.align;
        f.manager.lineSpacingPercent = c.percent;
        f.manager.lineSpacingAdd = c.add;
        ASSERT_TRUE(f.Run(c.text));
        std::vector<int> ys;
        for (const auto& call : f.dc.draws)
            ys.push_back(call.y);
        EXPECT_EQ(ys, c.expectY) << "align " << c.align << " at " << c.percent << "% + " << c.add;
    }
}

// The margins leave x from 15 to 95, 80 pixels, so "aaaa bbbb" at 90 does not fit on a line. Text
// that runs out of room is no error: the call still succeeds.
TEST(TextManager, HonoursMarginsAndTheBottomLimit)
{
    CTextLayoutFixture f;
    f.manager.layout = {10, 20, 110, 45};
    f.manager.marginLeft = 5;
    f.manager.marginRight = 15;
    f.manager.marginTop = 3;
    CTextZoneList zones;
    ASSERT_TRUE(f.Run("aaaa bbbb cccc dddd", &zones));
    // A line is drawn if it starts above the bottom of 45, so the one at 43 appears although it
    // ends at 53. The fourth would start at 53 and is dropped.
    EXPECT_EQ(Drawn(f.dc), (std::vector<Line>{{"aaaa", 15, 23}, {"bbbb", 15, 33}, {"cccc", 15, 43}}));
    EXPECT_EQ(zones.GetCount(), 3);

    CTextLayoutFixture strict;
    strict.manager.layout = {10, 20, 110, 45};
    // The whole line must now fit. Lines would start at 20, 30 and 40, and the third would end at
    // 50, below 45.
    strict.manager.strictBottom = true;
    ASSERT_TRUE(strict.Run("aaaa bbbb cccc dddd eeee ffff"));
    EXPECT_EQ(strict.dc.draws.size(), 2u);
}

TEST(TextManager, ClipsToTheRectangle)
{
    CTextLayoutFixture f;
    f.manager.layout.right = 25;
    f.manager.clipToRectangle = true;
    ASSERT_TRUE(f.Run("ab abc"));
    // "abc" is cut to "ab" and "c"; every drawn line lies inside.
    EXPECT_EQ(Drawn(f.dc), (std::vector<Line>{{"ab", 0, 0}, {"ab", 0, 10}, {"c", 0, 20}}));
    // Not even one character fits into 5 pixels. With clipping nothing is drawn, whereas
    // BreaksLines gets one character per line at the same width.
    f.manager.layout.right = 5;
    f.dc.draws.clear();
    ASSERT_TRUE(f.Run("ab"));
    EXPECT_TRUE(f.dc.draws.empty());
}

// Zone starts are pointers into the text given to the manager, not into the paragraph copies, so
// they stay meaningful only as long as that text lives. The space and the line end between lines
// are stepped over: the starts are 0, 6 and 12.
TEST(TextManager, ZonesHoldTheLineStartsInTheCallersText)
{
    CTextLayoutFixture f;
    CTextZoneList zones;
    ASSERT_TRUE(f.Run("hello world\nagain", &zones));
    ASSERT_EQ(zones.GetCount(), 3);
    const int expectStart[] = {0, 6, 12};
    for (int i = 0; i < 3; ++i) {
        const char* start = nullptr;
        ASSERT_TRUE(zones.GetId(i, &start));
        EXPECT_EQ(start - f.manager.text, expectStart[i]);
    }
    Platform::RECT rect;
    ASSERT_TRUE(zones.GetRect(1, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right, 50);
    EXPECT_EQ(rect.bottom, 20);

    // An index past the end fails and leaves the caller's rectangle alone. A null target and a
    // negative index are refused as well.
    Platform::RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(zones.GetRect(3, &untouched));
    EXPECT_EQ(untouched.left, 1);
    EXPECT_FALSE(zones.GetRect(0, nullptr));
    const char* id = nullptr;
    EXPECT_FALSE(zones.GetId(-1, &id));
}

// A zone's start serves as the new text, and layout begins again at the top. The second page
// therefore repeats "bbbb", the last line of the first.
TEST(TextManager, ContinuesFromAZoneOnALaterPage)
{
    CTextLayoutFixture f;
    f.manager.layout.right = 50;
    f.manager.layout.bottom = 20;
    CTextZoneList zones;
    ASSERT_TRUE(f.Run("aaaa bbbb cccc dddd", &zones));
    ASSERT_EQ(zones.GetCount(), 2);
    const char* next = nullptr;
    // The pointer leads into the text of the first run, which must still exist when it is drawn
    // from below.
    ASSERT_TRUE(zones.GetId(1, &next));
    f.manager.layout.bottom = 1000;
    f.dc.draws.clear();
    f.manager.text = next;
    ASSERT_TRUE(f.manager.DrawText(f.dc, nullptr, nullptr));
    EXPECT_EQ(Drawn(f.dc), (std::vector<Line>{{"bbbb", 0, 0}, {"cccc", 0, 10}, {"dddd", 0, 20}}));
}

TEST(TextManager, MeasuringDrawsNothingAndKeepsTheContextState)
{
    CTextLayoutFixture f;
    f.manager.draw = false;
    // These colours differ from the ones put into the device next, so a value that leaked into the
    // device would show at the end.
    f.manager.textColor = 0x123456;
    f.manager.transparent = 0;
    f.dc.SetTextColor(0xABCDEF);
    f.dc.SetBkMode(Platform::TRANSPARENT);
    f.dc.SetMapMode(7);
    CTextZoneList zones;
    CTextSpanList spans;
    // This run puts the text in place, because a span needs an address inside it. The second call
    // then lays out the same text with the span "world" (offset 6, length 5) and fills in its
    // rectangle without drawing.
    ASSERT_TRUE(f.Run("hello world again", nullptr, nullptr));
    const char* word = f.manager.text + 6;
    ASSERT_TRUE(spans.AddSpan(word, 5, 1));
    ASSERT_TRUE(f.manager.DrawText(f.dc, &zones, &spans));
    EXPECT_TRUE(f.dc.draws.empty());
    EXPECT_EQ(zones.GetCount(), 3);
    EXPECT_NE(spans.GetFirstRect(), nullptr);
    EXPECT_EQ(f.dc.GetTextColor(), 0xABCDEFu);
    EXPECT_EQ(f.dc.GetBkMode(), Platform::TRANSPARENT);
    EXPECT_EQ(f.dc.GetMapMode(), 7);
}

// The device records the colours at the moment of the draw call. Its text colour is read again
// afterwards and must be back at the value set before.
TEST(TextManager, DrawsWithTheRunColours)
{
    CTextLayoutFixture f;
    f.manager.textColor = 0x0000FF;
    f.manager.backgroundColor = 0x00FF00;
    f.manager.transparent = 0x100;  // only the low byte counts
    f.dc.SetTextColor(0x111111);
    ASSERT_TRUE(f.Run("abc"));
    ASSERT_EQ(f.dc.draws.size(), 1u);
    EXPECT_EQ(f.dc.draws[0].textColor, 0x0000FFu);
    EXPECT_EQ(f.dc.draws[0].backgroundColor, 0x00FF00u);
    EXPECT_EQ(f.dc.draws[0].backgroundMode, Platform::OPAQUE);
    EXPECT_EQ(f.dc.GetTextColor(), 0x111111u);
    EXPECT_EQ(f.dc.GetCurrentFont(), &f.gdiFont);
}

TEST(TextManager, RefusesAMissingText)
{
    CTextLayoutFixture f;
    // With a font selected, the missing text is the only reason left for the call to fail.
    f.manager.font.Select(f.dc, &f.gdiFont);
    f.manager.text = nullptr;
    f.manager.textLength = 5;
    EXPECT_FALSE(f.manager.DrawText(f.dc, nullptr, nullptr));
    EXPECT_EQ(f.manager.GetErrorCode(), -7425);
    EXPECT_STREQ(f.manager.GetErrorText(), "VexaText Manager Error -7425\tNo text is defined to be displayed.");
    f.manager.text = "abc";
    f.manager.textLength = 0;
    EXPECT_FALSE(f.manager.DrawText(f.dc, nullptr, nullptr));
    f.manager.textLength = 3;
    EXPECT_TRUE(f.manager.DrawText(f.dc, nullptr, nullptr));
    // A successful call clears the earlier error. The text then shows code 0 padded to four
    // places.
    EXPECT_EQ(f.manager.GetErrorCode(), 0);
    EXPECT_STREQ(f.manager.GetErrorText(), "VexaText Manager Error    0\tUndefined error.");
}

// Text is present here but no font was selected. The failure is reported as a line size problem,
// with its own code.
TEST(TextManager, FailsWithoutASelectedFont)
{
    CTextManager manager;
    CFixedWidthTextDevice dc;
    manager.text = "abc";
    manager.textLength = 3;
    EXPECT_FALSE(manager.DrawText(dc, nullptr, nullptr));
    EXPECT_EQ(manager.GetErrorCode(), -7450);
    EXPECT_STREQ(manager.GetErrorText(), "VexaText Manager Error -7450\tProblem with line size computaing. Contact ZK.");
}

// There is no banner before Initialize. A caller built with another header version is still
// accepted, and the banner names the library's own version.
TEST(TextManager, StartsWithItsBannerWhateverTheHeaderVersion)
{
    CTextManager manager;
    EXPECT_EQ(manager.GetBanner(), nullptr);
    EXPECT_TRUE(manager.Initialize(kDudiriVersion + 1));
    EXPECT_STREQ(manager.GetBanner(), "Vexa Text Library Version 2.58.03");
    EXPECT_TRUE(CTextManager::IsWindowsNt());
}

// The next stop must lie strictly beyond the position, so 10 leads to 30 and not to itself.
// Without stops, or at or past the last one, it is 40 pixels further on: 5 to 45 and 70 to 110.
TEST(TextManager, NextTabStop)
{
    CTextManager manager;
    EXPECT_EQ(manager.NextTabStop(5), 45);
    manager.tabStops = {10, 30, 70};
    const int cases[][2] = {{0, 10}, {10, 30}, {29, 30}, {69, 70}, {70, 110}};
    for (const auto& c : cases)
        EXPECT_EQ(manager.NextTabStop(c[0]), c[1]) << c[0];
}

}  // namespace
