#include "tests/support/TextLayoutFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A rectangle flattened to plain numbers, so that a whole list compares with one ==. start is an
// offset into the text, not a pointer as in CTextSpanRect.
struct Rect {
    int line;
    int left;
    int top;
    int right;
    int bottom;
    int start;
    int count;
    bool operator==(const Rect&) const = default;
};

// Must stay in the namespace of Rect: gtest finds it by argument-dependent lookup and would
// otherwise print raw bytes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "{line " << r.line << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
               << " from " << r.start << " x" << r.count << "}";
}

// The walk's position lives in the list itself, so two walks over one list cannot be interleaved.
// text must be the buffer the spans were added from, because subtracting pointers is defined only
// within one array.
std::vector<Rect> Rects(CTextSpanList& spans, const char* text)
{
    std::vector<Rect> out;
    for (const CTextSpanRect* r = spans.GetFirstRect(); r; r = spans.GetNextRect())
        out.push_back({r->line, r->rect.left, r->rect.top, r->rect.right, r->rect.bottom,
                       static_cast<int>(r->start - text), r->count});
    return out;
}

TEST(TextSpanList, RefusesOverlappingSpans)
{
    const char text[] = "aaaa bbbb cccc";
    CTextSpanList spans;
    ASSERT_TRUE(spans.AddSpan(text + 5, 4, 1));
    struct Case {
        int start;
        int count;
        bool expect;
    };
    // The first span covers offsets 5 to 8. Touching counts as overlap on both sides: 2+3 ends at
    // 5 and 9+3 starts at 9, and both are refused. The cases depend on their order, since 12+2 is
    // refused only because 0+14 was accepted just before.
    const Case cases[] = {
        {7, 2, false},   // starts inside
        {2, 3, false},   // ends at its start
        {9, 3, false},   // starts at its end
        {0, 14, true},   // encloses it
        {12, 2, false},  // inside the enclosing one
    };
    for (const Case& c : cases)
        EXPECT_EQ(spans.AddSpan(text + c.start, c.count, 0), c.expect) << c.start << "+" << c.count;
}

TEST(TextSpanList, ASpanCrossingALineBreakGetsARectangleOnEachLine)
{
    CTextLayoutFixture f;
    CTextSpanList spans;
    f.text = "aaaa bbbb cccc dd";
    // Offsets 5 to 13, "bbbb cccc". The space at 9, where the line breaks, belongs to neither
    // rectangle: they start at 5 and 10 with 4 characters each. The next span starts at 15,
    // leaving a gap at 14 because touching spans are refused.
    ASSERT_TRUE(spans.AddSpan(f.text.c_str() + 5, 9, 7));
    ASSERT_TRUE(spans.AddSpan(f.text.c_str() + 15, 2, 8));
    f.manager.text = f.text.c_str();
    f.manager.textLength = 17;
    f.manager.font.Select(f.dc, &f.gdiFont);
    ASSERT_TRUE(f.manager.DrawText(f.dc, nullptr, &spans));
    // Lines "aaaa bbbb" and "cccc dd".
    EXPECT_EQ(Rects(spans, f.manager.text), (std::vector<Rect>{{0, 50, 0, 90, 10, 5, 4},
                                                                {1, 0, 10, 40, 20, 10, 4},
                                                                {1, 50, 10, 70, 20, 15, 2}}));
    const CTextSpanRect* first = spans.GetFirstRect();
    ASSERT_NE(first, nullptr);
    // A rectangle leads back to its span, and value is the third argument given to AddSpan.
    EXPECT_EQ(first->span->value, 7);
}

TEST(TextSpanList, ASpanBelowTheBottomGetsNoRectangle)
{
    CTextLayoutFixture f;
    CTextSpanList spans;
    f.text = "aaaa bbbb cccc";
    ASSERT_TRUE(spans.AddSpan(f.text.c_str() + 10, 4, 1));
    f.manager.text = f.text.c_str();
    f.manager.textLength = 14;
    // Room for one line only: "aaaa bbbb" takes 0 to 10, and "cccc" would need 10 to 20. Drawing
    // still succeeds.
    f.manager.layout.bottom = 10;
    f.manager.font.Select(f.dc, &f.gdiFont);
    ASSERT_TRUE(f.manager.DrawText(f.dc, nullptr, &spans));
    EXPECT_EQ(spans.GetFirstRect(), nullptr);
    EXPECT_EQ(spans.GetNextRect(), nullptr);
}

TEST(TextSpanList, JustifiedAndRightToLeftRectangles)
{
    CTextLayoutFixture f;
    CTextSpanList spans;
    f.text = "aa bb cc dd";
    // All 11 characters would need 110, so "dd" wraps and 80 of the 100 are used. The remaining 20
    // go to two spaces: "bb" starts at 20 + 20 = 40 and "cc" ends at 40 + 20 + 20 + 20 = 100.
    ASSERT_TRUE(spans.AddSpan(f.text.c_str() + 3, 5, 1));  // "bb cc"
    f.manager.text = f.text.c_str();
    f.manager.textLength = 11;
    f.manager.horizontalAlign = CTextManager::kJustified;
    f.manager.font.Select(f.dc, &f.gdiFont);
    ASSERT_TRUE(f.manager.DrawText(f.dc, nullptr, &spans));
    // "aa bb cc" justified by 20: each space grows by 10.
    EXPECT_EQ(Rects(spans, f.manager.text), (std::vector<Rect>{{0, 40, 0, 100, 10, 3, 5}}));

    CTextLayoutFixture rtl;
    CFixedWidthFont hebrew;
    hebrew.charSet = Platform::HEBREW_CHARSET;
    rtl.text = "aa bb";
    CTextSpanList rtlSpans;
    ASSERT_TRUE(rtlSpans.AddSpan(rtl.text.c_str() + 3, 2, 1));
    rtl.manager.text = rtl.text.c_str();
    rtl.manager.textLength = 5;
    // With natural alignment the font's Hebrew character set decides the side. "aa" takes 80 to
    // 100, the space 70 to 80 and "bb" 50 to 70.
    rtl.manager.horizontalAlign = CTextManager::kNatural;
    rtl.manager.font.Select(rtl.dc, &hebrew);
    ASSERT_TRUE(rtl.manager.DrawText(rtl.dc, nullptr, &rtlSpans));
    // Right-aligned at 50; the text runs leftwards from the right edge 100.
    EXPECT_EQ(Rects(rtlSpans, rtl.manager.text), (std::vector<Rect>{{0, 50, 0, 70, 10, 3, 2}}));
}

TEST(TextSpanList, ClearForgetsSpansAndRectangles)
{
    CTextLayoutFixture f;
    CTextSpanList spans;
    f.text = "abc";
    ASSERT_TRUE(spans.AddSpan(f.text.c_str(), 3, 1));
    f.manager.text = f.text.c_str();
    f.manager.textLength = 3;
    f.manager.font.Select(f.dc, &f.gdiFont);
    ASSERT_TRUE(f.manager.DrawText(f.dc, nullptr, &spans));
    ASSERT_NE(spans.GetFirstRect(), nullptr);
    spans.Clear();
    EXPECT_EQ(spans.GetFirstRect(), nullptr);
    // Character 1 lies inside the cleared span 0+3, so it is accepted only if the spans are gone
    // too, not just the rectangles.
    EXPECT_TRUE(spans.AddSpan(f.text.c_str() + 1, 1, 2));
}

}  // namespace
