/*
 * Checks drawing straight into surface memory: fills, lines, outlines, a checkerboard and bitmap
 * text. Most results are compared as small text pictures or as lists of pixel values, so a stray
 * pixel is as visible as a missing one. Clip rectangles include their right and bottom edges. The
 * text tests also depend on the current bitmap font, which is shared by the whole program, so a
 * test that replaces it has to put the old one back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/BitmapFont.h"
#include "framework/MipSurface.h"
#include "tests/framework/SurfacePixels.h"
#include "tests/support/TemporaryFolder.h"

using Ondrel::CSurface;

namespace {

// A small a8r8g8b8 canvas drawn as text: '#' where a pixel is set.
struct SCanvas {
    CMipSurface surface;
    SCanvas(int32_t width, int32_t height, int32_t format = CPixelFormat::kA8R8G8B8)
        : surface(width, height, format, 0, 1) {
        // The canvas starts at zero because Picture shows any nonzero pixel as '#'.
        CSurface::Fill(surface, 0);
    }
    // Each row ends with a line break, so pixel x, y is at y * (width + 1) + x in the result.
    std::string Picture() const {
        std::string text;
        for (int32_t y = 0; y < surface.height; ++y) {
            for (int32_t x = 0; x < surface.width; ++x) text += GetPixel(surface, x, y) ? '#' : '.';
            text += '\n';
        }
        return text;
    }
};

// Counts the locks that drawing takes and passes them on, so the surface still behaves as usual.
class CCountingSurface : public CMipSurface {
public:
    using CMipSurface::CMipSurface;
    void VirtualLock(int32_t level) override {
        ++locks;
        CMipSurface::VirtualLock(level);
    }
    int locks = 0;
};

}  // namespace

TEST(SurfaceDrawing, FillRectIsClippedToTheSurface) {
    struct Case { CViewport rect; const char* expect; };
    // The rectangle {1, 1, 2, 2} covers four pixels because both ends are included. The last two
    // cases, one inverted and one starting at column 4 of a surface four wide, must draw nothing.
    const Case kCases[] = {
        {{1, 1, 2, 2}, "....\n.##.\n.##.\n"},
        {{-5, -5, 0, 10}, "#...\n#...\n#...\n"},
        {{3, 2, 9, 9}, "....\n....\n...#\n"},
        {{2, 1, 1, 2}, "....\n....\n....\n"},
        {{4, 0, 6, 2}, "....\n....\n....\n"},
    };
    for (const Case& c : kCases) {
        SCanvas canvas(4, 3);
        CSurface::FillRect(canvas.surface, c.rect, 0xFFFFFFFF);
        EXPECT_EQ(canvas.Picture(), c.expect) << c.rect.left << "," << c.rect.top;
    }
}

TEST(SurfaceDrawing, FillWritesThePixelValueOfEachDepth) {
    struct Case { int32_t format; uint32_t color, expect; };
    // The colour goes through the format before it is stored: 0xFFFF8040 becomes 0xFC08 in r5g6b5.
    // Alpha is dropped even in a8r8g8b8, and p8 takes the low byte as it is.
    const Case kCases[] = {
        {CPixelFormat::kR5G6B5, 0xFFFF8040, 0xFC08}, {CPixelFormat::kR8G8B8, 0x80123456, 0x123456},
        {CPixelFormat::kA8R8G8B8, 0x80123456, 0x00123456}, {CPixelFormat::kP8, 0x12, 0x12},
        {CPixelFormat::kL8, 0xFFFFFFFF, 0xFF},
    };
    for (const Case& c : kCases) {
        CMipSurface surface(3, 2, c.format, 0, 1);
        CSurface::Fill(surface, c.color);
        EXPECT_EQ(GetPixels(surface), std::vector<uint32_t>(6, c.expect)) << CPixelFormat(c.format).Name();
    }
}

TEST(SurfaceDrawing, FillWithZeroSparesThePitchPadding) {
    CMipSurface surface(2, 2, CPixelFormat::kA8R8G8B8, 4, 1);
    // The two rows take 32 bytes, 16 each, but two pixels need only 8. The marker 0x55 shows
    // whether the fill touches the other 8.
    std::fill(surface.bits, surface.bits + 32, uint8_t(0x55));
    CSurface::Fill(surface, 0);
    EXPECT_EQ(GetPixels(surface), std::vector<uint32_t>(4, 0));
    // Column 3 lies in the padding of the first row, so the marker must still be there after the
    // fill.
    EXPECT_EQ(GetPixel(surface, 3, 0), 0x55555555u);
}

TEST(SurfaceDrawing, FillLocksOnlyAnUnlockedSurface) {
    CCountingSurface surface(2, 2, CPixelFormat::kA8R8G8B8, 0, 1);
    CSurface::FillRect(surface, surface.Bounds(), 0);
    EXPECT_EQ(surface.locks, 1);
    // The flags are back to their state before the call, so a lock taken by the fill is also
    // released by it.
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned);
    // Marks the surface as already locked. The fill must then neither lock again nor clear the
    // flag, since the lock belongs to the caller.
    surface.flags |= Ondrel::kSurfaceLockTarget;
    CSurface::Fill(surface, 0xFF);
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.flags, Ondrel::kSurfaceOwned | Ondrel::kSurfaceLockTarget);
}

TEST(SurfaceDrawing, Lines) {
    struct Case { int32_t x0, y0, x1, y1; const char* expect; };
    // A line gives the same pixels from either end, as the first two cases show. Clipping must not
    // bend it: from -2,0 to 2,4 only the point 0,2 falls on the canvas. Equal end points draw a
    // single pixel.
    const Case kCases[] = {
        {0, 0, 4, 2, "##...\n..##.\n....#\n"},
        {4, 2, 0, 0, "##...\n..##.\n....#\n"},
        {1, 0, 1, 2, ".#...\n.#...\n.#...\n"},
        {-10, 1, 10, 1, ".....\n#####\n.....\n"},
        {-3, -3, -1, 10, ".....\n.....\n.....\n"},
        {6, 0, 9, 2, ".....\n.....\n.....\n"},
        {-2, 0, 2, 4, ".....\n.....\n#....\n"},
        {2, 2, 2, 2, ".....\n.....\n..#..\n"},
    };
    for (const Case& c : kCases) {
        SCanvas canvas(5, 3);
        CSurface::DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        EXPECT_EQ(canvas.Picture(), c.expect) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(SurfaceDrawing, LineInsideAClipRectangle) {
    SCanvas canvas(5, 3);
    // The line runs from column 0 to 4, but the clip rectangle leaves columns 1 to 3, both ends
    // included.
    CSurface::DrawLine(canvas.surface, CViewport(1, 0, 3, 2), 0, 1, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(canvas.Picture(), ".....\n.###.\n.....\n");
}

TEST(SurfaceDrawing, RectOutlines) {
    SCanvas canvas(5, 4);
    CSurface::DrawRect(canvas.surface, CViewport(1, 0, 3, 2), 0xFFFFFFFF);
    EXPECT_EQ(canvas.Picture(), ".###.\n.#.#.\n.###.\n.....\n");
    SCanvas degenerate(5, 4);
    // The right edge is left of the left edge, so nothing is drawn, not even the sides.
    CSurface::DrawRect(degenerate.surface, CViewport(3, 0, 1, 2), 0xFFFFFFFF);
    EXPECT_EQ(degenerate.Picture(), ".....\n.....\n.....\n.....\n");
}

TEST(SurfaceDrawing, CheckerboardCells) {
    CMipSurface surface(16, 16, CPixelFormat::kA8R8G8B8, 0, 1);
    CSurface::FillCheckerboard(surface, 8);
    EXPECT_EQ(GetPixel(surface, 0, 0), 0x00FFFFFFu);  // the pixel value drops alpha
    EXPECT_EQ(GetPixel(surface, 8, 0), 0u);
    EXPECT_EQ(GetPixel(surface, 8, 8), 0x00FFFFFFu);
    // A cell is white when its column and row numbers add up to an even number. Pixel 7,9 is in
    // column 0, row 1, so it is black.
    EXPECT_EQ(GetPixel(surface, 7, 9), 0u);
    // A cell size of 0 has no pixels to compare; the call only has to return.
    CSurface::FillCheckerboard(surface, 0);
}

TEST(SurfaceDrawing, TextUsesTheGlyphRowsShiftedByTheAdvance) {
    SCanvas canvas(12, 13);
    // Takes the lock before drawing, so the text goes into a surface that its caller already holds
    // locked.
    canvas.surface.Lock(Ondrel::kSurfaceLockTarget);
    CSurface::DrawText(canvas.surface, 0, 0, "A", 0xFFFFFFFF);
    canvas.surface.Unlock();
    // A glyph row is one byte, and its lowest bit lands at x plus the font width. With a width of
    // 10 the eight bits cover columns 3 to 10, which is why the letter does not begin at column 0.
    const std::string expect =
        "............\n"
        "......##....\n"
        ".....#..#...\n"
        "....#....#..\n"
        "...#......#.\n"
        "...#......#.\n"
        "...########.\n"
        "...#......#.\n"
        "...#......#.\n"
        "...#......#.\n"
        "...#......#.\n"
        "...#......#.\n"
        "............\n";
    EXPECT_EQ(canvas.Picture(), expect);
}

TEST(SurfaceDrawing, TextIsCutAtTheClipRectangle) {
    SCanvas canvas(24, 16);
    CSurface::DrawText(canvas.surface, CViewport(0, 0, 6, 5), 0, 0, "AA", 0xFFFFFFFF);
    const std::string picture = canvas.Picture();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            if (picture[size_t(y * 25 + x)] == '#') EXPECT_TRUE(x <= 6 && y <= 5) << x << "," << y;
    // Row 4 of the letter has pixels in columns 3 and 10. The clip ends at column 6, so only the
    // first remains.
    EXPECT_EQ(picture.substr(25 * 4, 24), "...#....................");
}

TEST(SurfaceDrawing, BuiltInFontCoversEveryCodeButThree) {
    const SBitmapFont& font = CurrentBitmapFont();
    EXPECT_EQ(font.width, 10);
    EXPECT_EQ(font.height, 16);
    for (int code = 0; code < 256; ++code) {
        bool any = false;
        // A glyph takes 16 bytes, one for each row, so the glyph of a code starts at code * 16.
        for (int r = 0; r < 16; ++r) any = any || font.glyphs[code * 16 + r] != 0;
        // Codes 0, 32 and 255 must be blank, and any other code must have at least one pixel set.
        EXPECT_EQ(any, code != 0 && code != 32 && code != 255) << code;
    }
}

TEST(SurfaceDrawing, FontFilesAndReplacement) {
    const CTemporaryFolder folder;  // a folder of its own: tests run side by side
    const std::string path = folder.File("font-test.bin");
    std::vector<uint8_t> glyphs(kBitmapFontBytes, 0);
    glyphs[size_t('A') * 16] = 0x80;
    glyphs[size_t('x') * 16] = 0x01;
    { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(glyphs.data()), 100 * 16); }
    // The filler 0xAA differs from the bytes in the file, so it shows which parts of the buffer a
    // load has written.
    std::vector<uint8_t> loaded(kBitmapFontBytes, 0xAA);
    EXPECT_FALSE(LoadBitmapFontFile((path + ".missing").c_str(), loaded.data()));
    // A failed load must leave the caller's buffer as it was.
    EXPECT_EQ(loaded[0], 0xAA);
    EXPECT_TRUE(LoadBitmapFontFile(path.c_str(), loaded.data()));
    EXPECT_EQ(loaded[size_t('A') * 16], 0x80);
    EXPECT_EQ(loaded[100 * 16], 0xAA);  // a short file fills only the start

    // A real copy of the glyph bytes, taken before the font is replaced, so that restoring does
    // not depend on what happens to the current font's memory.
    const std::vector<uint8_t> saved(CurrentBitmapFont().glyphs, CurrentBitmapFont().glyphs + kBitmapFontBytes);
    SetBitmapFont(glyphs.data(), 4, 40);
    // The height of 40 is cut to 16, the number of rows a glyph has.
    EXPECT_EQ(CurrentBitmapFont().height, 16);
    SCanvas canvas(9, 2);
    CSurface::DrawText(canvas.surface, 0, 0, "xx", 0xFFFFFFFF);
    // The glyph has just its lowest bit set in the top row. With a width of 4 that bit lands in
    // column 4 for the first letter and in column 8 for the second.
    EXPECT_EQ(canvas.Picture(), "....#...#\n.........\n");
    // Puts the 10 by 16 font back, because other tests in the same process draw with it and check
    // its size.
    SetBitmapFont(saved.data(), 10, 16);
}
