/*
 * Feeds TGA files built in memory to the reader and checks the resulting pixels, formats and
 * palettes, then checks what the writer produces. Most tests alter one property of a small
 * fixture, turn it into file bytes, load it through a string stream and compare pixels as integers
 * from the top row down. Others call the header and pixel readers directly, to see which target
 * surfaces are accepted and where the stream is left.
 */
#include "framework/Tga.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "framework/MipSurface.h"
#include "tests/framework/SurfacePixels.h"
#include "framework/Log.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TgaFixture.h"

using Ondrel::CSurface;

namespace {

// Keeps both surfaces beside the result, so a test can look at the image and its palette after the
// stream is gone.
struct SLoaded {
    bool ok = false;
    CMipSurface image;
    CMipSurface palette;
};

// Fills a caller-owned record, so nothing has to copy or move the surfaces.
void Load(const std::string& file, SLoaded& loaded) {
    std::istringstream in(file);
    loaded.ok = TgaLoad(in, loaded.image, loaded.palette);
}

// A 2x2 image whose pixels are 1, 2, 3, 4 in stored order.
STgaFixture Square(uint8_t type, uint8_t depth, uint8_t descriptor) {
    // The pixel values are small and distinct, so a swapped row or column shows up at once in the
    // expected list.
    STgaFixture fixture;
    fixture.imageType = type;
    fixture.pixelDepth = depth;
    fixture.width = 2;
    fixture.height = 2;
    fixture.descriptor = descriptor;
    fixture.pixels = {1, 2, 3, 4};
    return fixture;
}

}  // namespace

TEST(Tga, TypesDepthsAndRowOrders) {
    struct Case { uint8_t type, depth, descriptor; int32_t format; std::vector<uint32_t> expect; };
    // Descriptor bit 0x20 means the top row is stored first. Without it the first stored row is
    // the bottom one, so stored 1, 2, 3, 4 is read from the top as 3, 4, 1, 2. Depths 15 and 16
    // share one surface format, and types 2 and 10 must give the same pixels.
    const Case kCases[] = {
        {2, 24, 0x00, CPixelFormat::kR8G8B8, {3, 4, 1, 2}},
        {2, 24, 0x20, CPixelFormat::kR8G8B8, {1, 2, 3, 4}},
        {2, 32, 0x28, CPixelFormat::kA8R8G8B8, {1, 2, 3, 4}},
        {2, 16, 0x00, CPixelFormat::kX1R5G5B5, {3, 4, 1, 2}},
        {2, 15, 0x20, CPixelFormat::kX1R5G5B5, {1, 2, 3, 4}},
        {10, 32, 0x00, CPixelFormat::kA8R8G8B8, {3, 4, 1, 2}},
        {10, 24, 0x20, CPixelFormat::kR8G8B8, {1, 2, 3, 4}},
        {10, 16, 0x20, CPixelFormat::kX1R5G5B5, {1, 2, 3, 4}},
    };
    for (const Case& c : kCases) {
        SLoaded loaded;
        Load(WriteTgaFixture(Square(c.type, c.depth, c.descriptor)), loaded);
        ASSERT_TRUE(loaded.ok) << int(c.type) << " " << int(c.depth);
        EXPECT_EQ(loaded.image.format, c.format) << int(c.type) << " " << int(c.depth);
        EXPECT_EQ(GetPixels(loaded.image), c.expect) << int(c.type) << " " << int(c.depth);
    }
}

TEST(Tga, RepeatPacketCrossesRows) {
    STgaFixture fixture = Square(10, 24, 0x20);
    // 0x83 has the repeat bit set and a count of 3 + 1 = 4, so one packet fills both rows of two.
    // The colour bytes come blue first: 0x30 0x20 0x10 becomes 0x102030. The length is passed
    // explicitly, so the string does not depend on a terminator.
    fixture.pixelData = std::string("\x83\x30\x20\x10", 4);
    SLoaded loaded;
    Load(WriteTgaFixture(fixture), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(GetPixels(loaded.image), std::vector<uint32_t>(4, 0x102030));
}

TEST(Tga, RawPacketCrossesRowsBottomUp) {
    STgaFixture fixture = Square(10, 32, 0x00);
    // With three pixels in a row the packet's first half lands in the bottom row and its second
    // half in the top row, so the reader has to change rows in the middle of a packet.
    fixture.width = 3;
    fixture.pixels = {1, 2, 3, 4, 5, 6};  // one raw packet over both rows
    SLoaded loaded;
    Load(WriteTgaFixture(fixture), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(GetPixels(loaded.image), (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}));
}

TEST(Tga, ColorMappedWithIdFieldAndPalette) {
    // Type 1 stores the indices plainly and type 9 run-length encoded; both must give the same
    // image and palette.
    for (uint8_t type : {uint8_t(1), uint8_t(9)}) {
        STgaFixture fixture = Square(type, 8, 0x20);
        // The id sits between the header and the colour map. Unless its five bytes are skipped,
        // every palette entry is read from the wrong place.
        fixture.id = "hello";
        fixture.colorMapType = 1;
        fixture.colorMapEntrySize = 24;
        fixture.colorMap = {0x000000, 0x102030, 0x405060, 0x708090, 0xA0B0C0};
        fixture.pixels = {1, 4, 4, 0};
        SLoaded loaded;
        Load(WriteTgaFixture(fixture), loaded);
        ASSERT_TRUE(loaded.ok) << int(type);
        EXPECT_EQ(loaded.image.format, CPixelFormat::kP8);
        EXPECT_EQ(loaded.palette.format, CPixelFormat::kR8G8B8);
        // The palette has 256 entries even though the file supplies five, so any 8-bit index has a
        // slot.
        EXPECT_EQ(loaded.palette.width, 256);
        CMipSurface target(2, 2, CPixelFormat::kA8R8G8B8, 0, 1);
        CSurface::ConvertWithPalette(target, loaded.image, loaded.palette);
        // Entries 1 and 4 come out with alpha 0xFF added to their 24-bit colour, while the black
        // entry 0 is expected as plain 0, without alpha.
        EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0xFF102030, 0xFFA0B0C0, 0xFFA0B0C0, 0})) << int(type);
    }
}

TEST(Tga, ColorMapStartsAtItsFirstEntryIndex) {
    STgaFixture fixture = Square(1, 8, 0x20);
    fixture.colorMapType = 1;
    // The two stored entries belong to indices 2 and 3. Indices 0 and 1 have no entry in the file
    // and are expected to convert to 0.
    fixture.colorMapFirst = 2;
    fixture.colorMapEntrySize = 32;
    fixture.colorMap = {0xFF112233, 0xFF445566};
    fixture.pixels = {0, 1, 2, 3};
    SLoaded loaded;
    Load(WriteTgaFixture(fixture), loaded);
    ASSERT_TRUE(loaded.ok);
    CMipSurface target(2, 2, CPixelFormat::kA8R8G8B8, 0, 1);
    CSurface::ConvertWithPalette(target, loaded.image, loaded.palette);
    EXPECT_EQ(GetPixels(target), (std::vector<uint32_t>{0, 0, 0xFF112233, 0xFF445566}));
}

TEST(Tga, TrueColourImageSkipsAnAnnouncedColorMap) {
    STgaFixture fixture = Square(2, 32, 0x20);
    // The map takes 2 * 3 = 6 bytes before the pixels. Reading them as image data would shift
    // every pixel, so they must be passed over although a true-colour image has no use for them.
    fixture.colorMapType = 1;
    fixture.colorMapEntrySize = 24;
    fixture.colorMap = {0xAAAAAA, 0xBBBBBB};
    SLoaded loaded;
    Load(WriteTgaFixture(fixture), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(GetPixels(loaded.image), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(Tga, PixelFormatsByDepth) {
    struct Case { uint8_t depth, mapType; int32_t expect; };
    // Expected values are surface format codes, with 0 for a depth that has no format. The colour
    // map type matters too: depth 16 gives 5 with a map and 9 without one.
    const Case kCases[] = {{8, 0, 4}, {8, 1, 4}, {15, 1, 5}, {16, 1, 5}, {16, 0, 9}, {24, 1, 25}, {32, 0, 31},
                           {1, 0, 0}, {12, 0, 0}, {31, 0, 0}, {64, 0, 0}};
    for (const Case& c : kCases) {
        TgaHeader header;
        header.pixelDepth = c.depth;
        header.colorMapType = c.mapType;
        EXPECT_EQ(TgaPixelFormat(header), c.expect) << int(c.depth);
    }
    // Map entries follow a table of their own: size 8 gives 7 here, where an 8-bit pixel gives 4.
    const std::pair<uint8_t, int32_t> kMaps[] = {{8, 7}, {15, 9}, {16, 9}, {24, 25}, {32, 31}, {12, 0}};
    for (const auto& [size, expect] : kMaps) {
        TgaHeader header;
        header.colorMapEntrySize = size;
        EXPECT_EQ(TgaColorMapFormat(header), expect) << int(size);
    }
}

TEST(Tga, MalformedFilesAreRefused) {
    struct Case { const char* what; std::string file; };
    // Four pixels of 12 bits need 6 bytes and 8 are supplied, so the refusal comes from the depth
    // and not from missing data.
    STgaFixture depth12 = Square(2, 12, 0);
    depth12.pixelData = std::string(8, '\x01');
    // 65535 * 65535 pixels of 4 bytes are about 17 * 10^9 bytes, more than 32 bits can count,
    // while the file holds only four pixels.
    STgaFixture huge = Square(2, 32, 0);
    huge.width = huge.height = 65535;
    STgaFixture wrongType = Square(3, 8, 0);
    // Four pixels of 4 bytes need 16 bytes; only 10 follow.
    STgaFixture truncated = Square(2, 32, 0);
    truncated.pixelData = std::string(10, '\x01');
    STgaFixture runPastEnd = Square(10, 32, 0);
    runPastEnd.pixelData = std::string("\x82\x01\x02\x03\x04", 5);  // three pixels only
    STgaFixture badMap = Square(1, 8, 0);
    badMap.colorMapType = 1;
    badMap.colorMapEntrySize = 12;
    badMap.colorMap = {1, 2};
    STgaFixture shortMap = Square(1, 8, 0);
    shortMap.colorMapType = 1;
    shortMap.colorMapEntrySize = 24;
    std::string shortMapFile = WriteTgaFixture(shortMap);
    // Byte 5 of the header is the low byte of the colour map length. It is patched after writing
    // so that the count and the data disagree.
    shortMapFile[5] = 100;  // announces 100 entries, holds none
    const Case kCases[] = {
        {"short header", std::string(10, '\0')},
        {"depth 12", WriteTgaFixture(depth12)},
        {"huge size", WriteTgaFixture(huge)},
        {"grey-scale type", WriteTgaFixture(wrongType)},
        {"truncated pixels", WriteTgaFixture(truncated)},
        {"runs end early", WriteTgaFixture(runPastEnd)},
        {"colour map entry size", WriteTgaFixture(badMap)},
        {"short colour map", shortMapFile},
    };
    for (const Case& c : kCases) {
        SLoaded loaded;
        Load(c.file, loaded);
        EXPECT_FALSE(loaded.ok) << c.what;
    }
}

TEST(Tga, RefusalWritesTheLogLine) {
    // The log goes into a folder of its own, so the line found below can only come from this test.
    CTemporaryFolder folder;
    SetLoggingEnabled(true);
    CreateLog(folder.File("engine.log").c_str(), true, false);
    SLoaded loaded;
    Load(WriteTgaFixture(Square(2, 12, 0)), loaded);
    // Logging is global state, so it is switched off again before the checks and later tests run
    // without it.
    CreateLog("", false, false);
    SetLoggingEnabled(false);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(folder.Read("engine.log").find("TGA : unsupported pixel depth 12\n"), std::string::npos);
}

TEST(Tga, RunPastTheImageIsCutAtItsEnd) {
    STgaFixture fixture = Square(10, 32, 0x20);
    // 128 copies of one pixel for a 4-pixel image, then a trailing byte.
    fixture.pixelData = std::string("\xFF\x11\x22\x33\x44\x7F", 6);
    SLoaded loaded;
    Load(WriteTgaFixture(fixture), loaded);
    ASSERT_TRUE(loaded.ok);
    // The first stored byte, 0x11, is the lowest of the pixel value. The run is cut after four
    // pixels and the load still succeeds.
    EXPECT_EQ(GetPixels(loaded.image), std::vector<uint32_t>(4, 0x44332211));
}

TEST(Tga, ReadPixelsRefusesASurfaceOfAnotherDepthOrSize) {
    const std::string file = WriteTgaFixture(Square(2, 32, 0x20));
    TgaHeader header;
    {
        std::istringstream in(file);
        ASSERT_TRUE(TgaReadHeader(in, header));
        // Two bytes per pixel cannot take 32-bit data, and the next surface has the right depth
        // but is one column too narrow.
        CMipSurface narrow(2, 2, CPixelFormat::kR5G6B5, 0, 1);
        EXPECT_FALSE(TgaReadPixels(in, header, narrow));
        CMipSurface small(1, 2, CPixelFormat::kA8R8G8B8, 0, 1);
        EXPECT_FALSE(TgaReadPixels(in, header, small));
    }
    // A fresh stream is needed because TgaRead takes the header itself, and the first stream has
    // already moved past it.
    std::istringstream in(file);
    // A larger surface is accepted, and so is an X8 format for 32-bit data, as the pixel size
    // matches. The image goes to the top left corner, so its fourth pixel lands at (1, 1).
    CMipSurface fits(3, 3, CPixelFormat::kX8R8G8B8, 0, 1);
    EXPECT_TRUE(TgaRead(in, fits));
    EXPECT_EQ(GetPixel(fits, 1, 1), 4u);
}

TEST(Tga, ReaderLeavesTheStreamAfterThePixels) {
    const std::string file = WriteTgaFixture(Square(10, 32, 0x20)) + "TAIL";
    // The compressed pixels have no stored byte length, so the reader must stop by counting pixels
    // and must not consume anything beyond the last packet.
    std::istringstream in(file);
    CMipSurface surface(2, 2, CPixelFormat::kA8R8G8B8, 0, 1);
    ASSERT_TRUE(TgaRead(in, surface));
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "TAIL");
}

TEST(Tga, WriterHeaderIsByteExact) {
    CMipSurface surface(640, 480, CPixelFormat::kX8R8G8B8, 0, 1);
    // The first value has a zero top byte, which the format does not use; the file must
    // nevertheless carry 0xFF there.
    PutPixels(surface, {0x00102030, 0xFFFFFFFF});
    std::ostringstream out;
    ASSERT_TRUE(TgaWrite(out, surface));
    const std::string file = out.str();
    ASSERT_EQ(file.size(), 18u + 1228800u);
    // Sizes are stored low byte first: 640 = 0x0280 gives 80 02 and 480 = 0x01E0 gives E0 01. The
    // last two bytes are depth 32 and the top-row-first bit. The explicit length keeps the zeros,
    // which would otherwise end the string.
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\x80\x02\xE0\x01\x20\x20", 18);
    EXPECT_EQ(file.substr(0, 18), header);
    // Samples the fourth byte of every 997th pixel. The odd step alternates between the two fill
    // values, so both are covered without visiting all 307200 pixels.
    for (size_t i = 18 + 3; i < file.size(); i += 4 * 997) ASSERT_EQ(uint8_t(file[i]), 0xFF) << i;
    EXPECT_EQ(file.substr(18, 4), std::string("\x30\x20\x10\xFF", 4));
}

TEST(Tga, WriterCutsSixteenBitGreenAndReadsBack) {
    CMipSurface surface(3, 2, CPixelFormat::kR5G6B5, 0, 1);
    // Green shrinks from six bits to five by losing its lowest bit: 0x07E0 becomes 0x03E0, and
    // 0x0020, a green of 1, becomes 0. Red only moves down one place, from 0xF800 to 0x7C00.
    PutPixels(surface, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0020, 0});
    std::ostringstream out;
    ASSERT_TRUE(TgaWrite(out, surface));
    EXPECT_EQ(uint8_t(out.str()[16]), 16);
    SLoaded loaded;
    Load(out.str(), loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.image.format, CPixelFormat::kX1R5G5B5);
    EXPECT_EQ(GetPixels(loaded.image), (std::vector<uint32_t>{0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0000, 0}));
}
