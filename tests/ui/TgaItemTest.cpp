#include "tests/ui/UiFixture.h"

#include "files/FileManager.h"
#include "tests/support/TgaFixture.h"
#include "ui/TgaItem.h"

#include <cstring>
#include <vector>

namespace {

class TgaItemTest : public UiTest {
protected:
    TgaItemTest()
    {
        // The placeholder puts something into the data folder before the file manager is given
        // that folder as its root.
        m_folder.Write("data/.keep", "");
        CFileManager& files = m_core->GetFileManager();
        files.SetDeveloperMode(true);
        files.SetRootPath(m_folder.File("data").c_str());
    }
    void WritePicture(const std::string& name, const STgaFixture& fixture) const
    {
        m_folder.Write("data/" + name, WriteTgaFixture(fixture));
    }
    static uint32_t At(const Ondrel::CSurface& surface, int32_t x, int32_t y)
    {
        // Starts at zero because a 16-bit pixel fills just two of the four bytes; the upper half
        // must stay clear for a comparison with a value such as 0xF800.
        uint32_t value = 0;
        std::memcpy(&value, surface.PixelAt(x, y), size_t(surface.BytesPerPixel()));
        return value;
    }
};

TEST_F(TgaItemTest, PicturesOfEachTypeBecomeSixteenBitSurfacesOfTheirSize)
{
    STgaFixture trueColour;
    trueColour.width = 4;
    trueColour.height = 2;
    trueColour.pixels.assign(8, 0xFFFF0000u);
    trueColour.pixels[0] = 0xFF0000FFu;  // bottom-left: rows are stored bottom up
    WritePicture("true.tga", trueColour);
    STgaFixture runs = trueColour;
    runs.imageType = 10;
    WritePicture("runs.tga", runs);
    STgaFixture mapped;
    mapped.imageType = 1;
    mapped.pixelDepth = 8;
    mapped.colorMapType = 1;
    mapped.colorMapEntrySize = 24;
    mapped.colorMap = {0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
    mapped.width = 4;
    mapped.height = 2;
    // Index 1 is blue and index 2 red in the map above, so this is the same picture as the other
    // two; green at index 0 is never used.
    mapped.pixels = {1, 2, 2, 2, 2, 2, 2, 2};
    WritePicture("mapped.tga", mapped);
    struct Case {
        const char* file;
        CPixelFormat format;
        uint32_t blue;
        uint32_t red;
    };
    // In 5-6-5 pure blue is 0x001F and pure red 0xF800. In 1-5-5-5 red is 0x7C00, and the opaque
    // bit 0x8000 makes it 0xFC00, as it makes blue 0x801F.
    const Case kCases[] = {{"true.tga", CPixelFormat::kR5G6B5, 0x001F, 0xF800},
                           {"runs.tga", CPixelFormat::kR5G6B5, 0x001F, 0xF800},
                           {"mapped.tga", CPixelFormat::kA1R5G5B5, 0x801F, 0xFC00}};
    for (const Case& c : kCases) {
        CTgaItem item;
        const uint32_t colour = 0xFF000000;
        ASSERT_TRUE(item.Create("Picture", c.file, m_core->GetFrameSurface(), 0.0f, 0.0f, colour)) << c.file;
        const Ondrel::CSurface& picture = item.GetPicture();
        ASSERT_EQ(picture.width, 4) << c.file;
        EXPECT_EQ(picture.format, c.format) << c.file;
        EXPECT_EQ(At(picture, 0, 1), c.blue) << c.file << ": upright, the first stored pixel at the bottom";
        EXPECT_EQ(At(picture, 0, 0), c.red) << c.file;
        EXPECT_FLOAT_EQ(item.GetWidth(), 4.0f / 800.0f);
    }
}

TEST_F(TgaItemTest, AMissingFileGivesACheckerboard)
{
    // An unknown name and an empty one both take the fallback, and Create still succeeds.
    for (const char* file : {"absent.tga", ""}) {
        CTgaItem item;
        const uint32_t colour = 0xFFFF00FF;
        ASSERT_TRUE(item.Create("Mask", file, m_core->GetFrameSurface(), 0.0f, 0.0f, colour));
        const Ondrel::CSurface& picture = item.GetPicture();
        ASSERT_EQ(picture.width, 32);
        ASSERT_EQ(picture.height, 32);
        // Columns 0 and 1 share a cell and column 2 begins the next, while (1, 1) is still in the
        // first cell.
        EXPECT_NE(At(picture, 0, 0), At(picture, 2, 0)) << "cells of two pixels";
        EXPECT_EQ(At(picture, 0, 0), At(picture, 1, 1));
        EXPECT_FLOAT_EQ(item.GetWidth(), 32.0f / 800.0f);
        EXPECT_FLOAT_EQ(item.GetHeight(), 32.0f / 600.0f);
    }
}

TEST_F(TgaItemTest, PaintCopiesThePictureToItsPlaceOnTheTarget)
{
    STgaFixture fixture;
    fixture.width = 100;
    fixture.height = 50;
    fixture.pixels.assign(100 * 50, 0xFFFFFFFFu);
    WritePicture("white.tga", fixture);
    CBufferSurface target(800, 600, CPixelFormat::kR5G6B5);
    // With the target cleared to zero, a pixel that is not zero afterwards must come from the
    // paint.
    std::fill_n(reinterpret_cast<uint16_t*>(target.bits), 800 * 600, uint16_t{0});
    CTgaItem item;
    const uint32_t colour = 0xFF000000;
    ASSERT_TRUE(item.Create("Picture", "white.tga", &target, 0.5f, 0.5f, colour));
    item.SetTarget(&target);
    // 0.5 of 800 x 600 is (400, 300). The rectangle includes its last pixels: 400 + 100 - 1 = 499
    // and 300 + 50 - 1 = 349.
    EXPECT_EQ(item.TargetRect(), CViewport(400, 300, 499, 349));
    item.OnPaint();
    EXPECT_EQ(At(target, 400, 300), 0xFFFFu);
    EXPECT_EQ(At(target, 499, 349), 0xFFFFu);
    EXPECT_EQ(At(target, 399, 300), 0u);
    EXPECT_EQ(At(target, 500, 349), 0u);
    EXPECT_EQ(At(target, 450, 350), 0u);
}

}  // namespace
