// The sprite library on files made by the sprite writer: loading and its
// refusals, drawing (clipped, transparent), zones, collision, textures, the
// sprite-world pieces and the decoded-frame cache.
#include <cstring>
#include <vector>

#include "framework/BufferSurface.h"
#include "items/Spr.h"
#include "items/SprLib.h"
#include "items/spr/SprLibrary.h"
#include "tests/items/SpriteFixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// The top byte is not zero, so reads of the picture mask it off before comparing; the guard rows
// are compared in full.
constexpr uint32_t kBackground = 0x11223344;

// A 32-bit surface inside a buffer with guard rows above and below.
class GuardedSurface {
public:
    // The surface starts one row into the buffer, which leaves a guard row on either side. Its
    // pointer comes from m_buffer, so m_buffer has to stay declared before m_surface.
    GuardedSurface(int32_t width, int32_t height)
        : m_buffer(size_t(width) * (height + 2), kBackground),
          m_surface(width, height, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(m_buffer.data() + width)),
          m_width(width), m_height(height)
    {
    }
    CBufferSurface& Surface() { return m_surface; }
    // The y + 1 steps over the upper guard row, so (0, 0) is the surface's own first pixel.
    uint32_t At(int32_t x, int32_t y) const { return m_buffer[size_t(y + 1) * m_width + x] & 0xFFFFFF; }
    // Catches writes above and below the picture. A write past the left or right edge lands in a
    // neighbouring row instead and shows up as a wrong count from Changed.
    bool GuardsIntact() const
    {
        for (int32_t x = 0; x < m_width; ++x)
            if (m_buffer[x] != kBackground || m_buffer[size_t(m_height + 1) * m_width + x] != kBackground)
                return false;
        return true;
    }
    // Counts pixels whose colour differs from the background, so painting in the background colour
    // itself would go unnoticed.
    int32_t Changed() const
    {
        int32_t changed = 0;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                changed += At(x, y) != (kBackground & 0xFFFFFF);
        return changed;
    }

private:
    std::vector<uint32_t> m_buffer;
    CBufferSurface m_surface;
    int32_t m_width, m_height;
};

class SprLibraryTest : public SpriteTest {
protected:
    SprLibraryTest() { Start(CPixelFormat::kX8R8G8B8); }

    // A sprite of two frames: a 4 x 3 picture of three colour columns with a
    // hole, offset (-1, -1); a 2 x 2 blue square.
    std::vector<uint8_t> TwoFrames() const
    {
        SpriteImage first = SpriteImage::Filled(4, 3, kRed);
        for (int32_t y = 0; y < 3; ++y)
            first.At(1, y) = kGreen;
        // Alpha 0 makes the hole. It leaves 4 * 3 - 1 = 11 pixels to draw.
        first.At(3, 0) = 0;
        CSpriteWriter writer = CSpriteWriter::Sprite();
        writer.AddFrame(first, -1, -1);
        writer.AddFrame(SpriteImage::Filled(2, 2, kBlue));
        return writer.Build();
    }
};

TEST_F(SprLibraryTest, AWrittenSpriteDrawsItsPixelsAtItsOffset)
{
    WriteData("Two.spr", TwoFrames());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("two.SPR"));
    EXPECT_EQ(sprite.GetNb(), 2);
    // The sprite keeps the name as the caller spelt it, although the file on disk is Two.spr.
    EXPECT_EQ(sprite.GetFileName(), "two.SPR");
    GuardedSurface target(8, 6);
    // Position (3, 2) plus the offset (-1, -1) puts the corner at (2, 1). The hole in column 3 of
    // row 0 therefore falls on (5, 1), and the pixel two rows below it is red again.
    sprite.Draw(target.Surface(), 3, 2, 0, false, 0.0f);
    EXPECT_EQ(target.At(2, 1), 0xFF0000u);
    EXPECT_EQ(target.At(3, 1), 0x00FF00u);
    EXPECT_EQ(target.At(5, 1), kBackground & 0xFFFFFF) << "hole";
    EXPECT_EQ(target.At(5, 3), 0xFF0000u);
    EXPECT_EQ(target.Changed(), 11);
    sprite.Draw(target.Surface(), 0, 0, 1, false, 0.0f);
    EXPECT_EQ(target.At(1, 1), 0x0000FFu);
    // Draw must give back its lock on the surface.
    EXPECT_FALSE(target.Surface().IsLocked());
}

TEST_F(SprLibraryTest, DrawingIsClippedAtEveryEdge)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(SpriteImage::Filled(5, 5, kWhite));
    WriteData("Square.spr", writer.Build());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Square.spr"));
    struct Case {
        int32_t x, y, changed;
    };
    // The count is visible columns times visible rows of the 5 x 5 square on 8 x 6 pixels. At (-3,
    // -2) it is 2 * 3 = 6, at (6, 4) it is 2 * 2 = 4, and at (2, -4) one row of 5. At (-5, 0) and
    // (8, 6) the square just touches the surface from outside, so nothing may change.
    const Case cases[] = {{-3, -2, 6}, {6, 4, 4}, {-2, 3, 9}, {2, -4, 5}, {-5, 0, 0}, {8, 6, 0}, {1, 0, 25}};
    for (const Case& c : cases) {
        GuardedSurface target(8, 6);
        sprite.Draw(target.Surface(), c.x, c.y, 0, false, 0.0f);
        EXPECT_EQ(target.Changed(), c.changed) << c.x << "," << c.y;
        EXPECT_TRUE(target.GuardsIntact()) << c.x << "," << c.y;
    }
}

TEST_F(SprLibraryTest, TransparencyBlendsByLevelAndPaletteAlpha)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(SpriteImage::Filled(1, 1, kWhite));
    writer.AddFrame(SpriteImage::Filled(1, 1, 0x80FFFFFF));
    WriteData("Glass.spr", writer.Build());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Glass.spr"));
    struct Case {
        int32_t frame, level;
        uint32_t expected;
    };
    // The values fit a weight of (level + 1) / 32 times the palette alpha, over black. Level 15
    // gives half of 255, about 0x80; level 0 still gives 255 / 32, about 8. Frame 1 has alpha
    // 0x80, so level 15 halves it again to 0x40.
    const Case cases[] = {
        {0, 31, 0xFFFFFF}, {0, 15, 0x808080}, {0, 0, 0x080808}, {0, 32, 0x808080}, {0, -1, 0x808080},
        {1, 31, 0x808080}, {1, 15, 0x404040},
    };
    for (const Case& c : cases) {
        uint32_t pixel = 0;
        CBufferSurface target(1, 1, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(&pixel));
        sprite.SetTransparency(31);
        // Leaves 15 as the known level before the one under test. Levels 32 and -1 are out of
        // range and ignored, so they show the same 0x80 as level 15.
        sprite.SetTransparency(15);
        sprite.SetTransparency(c.level);
        sprite.Draw(target, 0, 0, c.frame, false, 0.0f);
        EXPECT_NEAR(int(pixel & 0xFF), int(c.expected & 0xFF), 1) << c.frame << " level " << c.level;
        // White over black must stay grey, which shows that green is blended like blue.
        EXPECT_EQ(pixel >> 8 & 0xFF, pixel & 0xFF);
    }
}

TEST_F(SprLibraryTest, CollisionIsPerPixel)
{
    WriteData("Two.spr", TwoFrames());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Two.spr"));
    GuardedSurface target(8, 6);
    struct Case {
        int32_t px, py, frame;
        bool hit;
    };
    // With the sprite at (10, 10), frame 0 covers columns 9 to 12 and rows 9 to 11 because of its
    // offset, while frame 1 has none and covers 10 to 11 both ways. Frames 2 and -1 do not exist
    // and must miss rather than read past the table.
    const Case cases[] = {
        {9, 9, 0, true},  {11, 9, 0, true}, {12, 9, 0, false} /* hole */, {12, 10, 0, true}, {13, 10, 0, false},
        {8, 9, 0, false}, {10, 8, 1, false}, {10, 10, 1, true}, {10, 10, 2, false},          {10, 10, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite.HitTest(target.Surface(), c.px, c.py, 10, 10, c.frame), c.hit)
            << c.px << "," << c.py << " frame " << c.frame;
}

TEST_F(SprLibraryTest, ZonesReachOverTheEdgesButNotPastTheWidenedClip)
{
    WriteData("Two.spr", TwoFrames());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Two.spr"));
    GuardedSurface target(8, 6);
    SprZone zone;
    sprite.GetZone(target.Surface(), 3, 2, 0, zone);
    EXPECT_EQ((std::vector<int32_t>{zone.x, zone.y, zone.width, zone.height}), (std::vector<int32_t>{2, 1, 4, 3}));
    // The offset gives (-4, 6), so the picture lies fully left of the surface and below its last
    // row. The zone is still reported whole, with its negative position, and is not cut to the
    // surface.
    sprite.GetZone(target.Surface(), -3, 7, 0, zone);
    EXPECT_EQ((std::vector<int32_t>{zone.x, zone.y, zone.width, zone.height}), (std::vector<int32_t>{-4, 6, 4, 3}));
    SprZone untouched{7, 7, 7, 7};
    // Frame 2 does not exist, so the caller's zone must be left as it was.
    sprite.GetZone(target.Surface(), 0, 0, 2, untouched);
    EXPECT_EQ(untouched.width, 7);
}

TEST_F(SprLibraryTest, FramesOutsideTheCountAreRefusedByTheLibraryToo)
{
    WriteData("Two.spr", TwoFrames());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Two.spr"));
    GuardedSurface target(8, 6);
    // The fields are the pixels, the bytes per row (8 * 4 = 32), then first and end row, first and
    // end column. The ends are exclusive.
    SprTarget clip{target.Surface().bits, 32, 0, 6, 0, 8};
    // The library is called directly here, without the wrapper in front, so it has to check frames
    // itself. For 1 << 30, a table offset of four bytes per frame would wrap to 0 in 32 bits and
    // look valid.
    for (int32_t frame : {-1, 2, 1 << 30}) {
        EXPECT_NE(Spr_Aff(sprite.GetData(), &clip, 0, 0, frame), 0) << frame;
        EXPECT_NE(Spr_AffTrs(sprite.GetData(), &clip, 0, 0, frame, 3), 0) << frame;
    }
    // Levels end at 31. The position far to the right on the next line must also be refused with
    // an error, not merely clipped.
    EXPECT_NE(Spr_AffTrs(sprite.GetData(), &clip, 0, 0, 0, 32), 0);
    EXPECT_NE(Spr_Aff(sprite.GetData(), &clip, 1 << 30, 0, 0), 0);
    EXPECT_EQ(target.Changed(), 0);
}

TEST_F(SprLibraryTest, ModoffMovesTheReferencePointToTheCorner)
{
    WriteData("Two.spr", TwoFrames());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Two.spr"));
    // Changes frame 0 inside the loaded data, hence the const_cast. With the reference point at
    // (0, 0) the corner lands on (3, 2) itself instead of (2, 1).
    ASSERT_EQ(Spr_Modoff(const_cast<void*>(sprite.GetData()), 0, 0, 0), 0);
    GuardedSurface target(8, 6);
    sprite.Draw(target.Surface(), 3, 2, 0, false, 0.0f);
    EXPECT_EQ(target.At(3, 2), 0xFF0000u);
    EXPECT_EQ(target.At(2, 2), kBackground & 0xFFFFFF);
    // Frame 5 is beyond the two frames, so the change is refused.
    EXPECT_NE(Spr_Modoff(const_cast<void*>(sprite.GetData()), 5, 0, 0), 0);
}

TEST_F(SprLibraryTest, TexturesTakeTheZoneFromTheirFirstTexelWithAlpha)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    SpriteImage image = SpriteImage::Filled(3, 2, 0x80FF8040);
    image.At(0, 0) = 0;
    writer.AddFrame(image);
    WriteData("Tex.spr", writer.Build());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Tex.spr"));
    std::vector<uint32_t> texels(16, 0xDEADBEEF);
    // A row is 16 bytes, or 4 texels, and the clip begins at column 1. Columns 1 and 2 of the
    // picture go to texels 0 and 1, texel 2 stays untouched, and the second row begins at texel 4.
    // Row 5 of the position does not move the output, which starts at the first texel.
    SprTarget target{reinterpret_cast<uint8_t*>(texels.data()), 16, 0, 10, 1, 10};
    ASSERT_EQ(Spr_AffTexture(sprite.GetData(), &target, 0, 5, 0), 0);
    // The zone starts at column 1: the hole at column 0 is clipped away.
    EXPECT_EQ(texels[0], 0x80FF8040u);
    EXPECT_EQ(texels[1], 0x80FF8040u);
    EXPECT_EQ(texels[2], 0xDEADBEEFu);
    EXPECT_EQ(texels[4], 0x80FF8040u);

    // Switches the loaded data to 16-bit texels, so the 32-bit checks have to come first.
    // 0x80FF8040 keeps the high four bits of each channel and becomes 0x8F84.
    Spr_TexturePal16(const_cast<void*>(sprite.GetData()));
    std::vector<uint16_t> small(8, 0xBEEF);
    SprTarget target16{reinterpret_cast<uint8_t*>(small.data()), 8, 0, 10, 0, 10};
    ASSERT_EQ(Spr_AffTexture(sprite.GetData(), &target16, 0, 0, 0), 0);
    // Unlike drawing on a surface, which skips holes, a texture fill writes them, so old texels do
    // not show through.
    EXPECT_EQ(small[0], 0u) << "a hole is a transparent texel";
    EXPECT_EQ(small[1], 0x8F84u);
    EXPECT_EQ(small[3], 0xBEEFu);
}

TEST_F(SprLibraryTest, ReloadingIntoTheSameBufferNeverDrawsTheOldFrames)
{
    CSpriteWriter red = CSpriteWriter::Sprite(), blue = CSpriteWriter::Sprite();
    red.AddFrame(SpriteImage::Filled(2, 2, kRed));
    blue.AddFrame(SpriteImage::Filled(2, 2, kBlue));
    WriteData("Red.spr", red.Build());
    WriteData("Blue.spr", blue.Build());
    // The two files differ in colour alone, so a buffer sized for the red one also holds the blue
    // one.
    std::vector<uint8_t> buffer(red.Build().size());
    uint32_t pixel = 0;
    SprTarget target{reinterpret_cast<uint8_t*>(&pixel), 4, 0, 1, 0, 1};
    ASSERT_EQ(Spr_Load("Red.spr", buffer.data()), 0);
    Spr_Aff(buffer.data(), &target, 0, 0, 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
    // The data address and frame number are the same as before. A cache that went by these alone
    // would still find the red frame, so loading has to make the old entries unusable.
    ASSERT_EQ(Spr_Load("Blue.spr", buffer.data()), 0);
    Spr_Aff(buffer.data(), &target, 0, 0, 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
    // After the flush the frame must still draw correctly from the loaded data.
    EXPECT_EQ(Spw_FlushComp(), 0);
    Spr_Aff(buffer.data(), &target, 0, 0, 0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
}

// Sprite-world pieces lie at their place on their face and are clipped by
// the face's rectangle.
TEST_F(SprLibraryTest, WorldPiecesDrawOnTheirFaceOnly)
{
    CSpriteWriter writer = CSpriteWriter::World(512);
    // Each piece gives its face, its place on that face and its picture. The second frame is left
    // without pieces.
    writer.AddWorldFrame({{0, 2, 1, SpriteImage::Filled(3, 2, kRed)}, {3, 500, 6, SpriteImage::Filled(20, 4, kGreen)}});
    writer.AddWorldFrame({});
    const std::vector<uint8_t> bytes = writer.Build();
    WriteData("Lamp.spw", bytes);
    std::vector<uint8_t> data(bytes.size());
    ASSERT_EQ(Spw_Load("Lamp.spw", data.data()), 0);
    EXPECT_EQ(Spr_GetNb(data.data()), 2);
    std::vector<uint32_t> face(512 * 8, 0);
    // The buffer holds only 8 rows of the face and the clip ends at column 510. The green piece
    // spans columns 500 to 519 and rows 6 to 9, so 10 columns and 2 rows remain.
    SprTarget target{reinterpret_cast<uint8_t*>(face.data()), 512 * 4, 0, 8, 0, 510};
    EXPECT_EQ(Spw_Aff(data.data(), &target, 0, 3), 0);
    int32_t drawn = 0;
    for (uint32_t pixel : face)
        drawn += pixel != 0;
    EXPECT_EQ(drawn, 10 * 2) << "two rows of the piece fall below the clip, ten columns right of it";
    SprZone zone;
    ASSERT_EQ(Spw_Getz(data.data(), &target, 0, 3, &zone), 0);
    EXPECT_EQ((std::vector<int32_t>{zone.x, zone.y, zone.width, zone.height}), (std::vector<int32_t>{500, 6, 10, 2}));
    // Here 1 means that there is nothing to draw, while 0 means that the zone was filled in.
    ASSERT_EQ(Spw_Getz(data.data(), &target, 0, 1, &zone), 1) << "no piece on face 1";
    // The red piece covers columns 2 to 4 and rows 1 to 2, so (5, 1) is the first column past it.
    const SprPoint inside{3, 2}, outside{5, 1};
    EXPECT_NE(Spw_Collision(data.data(), &inside, 0, 0), 0);
    EXPECT_EQ(Spw_Collision(data.data(), &outside, 0, 0), 0);
    // The same point misses in frame 1, which has no pieces.
    EXPECT_EQ(Spw_Collision(data.data(), &inside, 1, 0), 0);
    // A cube has faces 0 to 5, so 6 is refused.
    EXPECT_NE(Spw_Aff(data.data(), &target, 0, 6), 0);
    EXPECT_NE(Spr_Load("Lamp.spw", data.data()), 0) << "a sprite-world file is not a sprite file";
}

}  // namespace

namespace {

TEST_F(SprLibraryTest, TextPicturesBecomeFramesAndMoreThan256ColoursAreReduced)
{
    // A colour line gives a letter its ARGB value, and a dot is a hole. Bad text yields a picture
    // of width 0, which the checks below rely on.
    const SpriteImage arrow = ParseSpriteText("# arrow\ncolour w FFFFFFFF\ncolour k FF000000\nw..\nwk.\nwkw\n");
    ASSERT_EQ(arrow.width, 3);
    ASSERT_EQ(arrow.height, 3);
    EXPECT_EQ(ParseSpriteText("colour w FFFFFFFF\nw.\nw\n").width, 0) << "ragged rows";
    EXPECT_EQ(ParseSpriteText("w.\n").width, 0) << "unnamed colour";
    EXPECT_EQ(ParseSpriteText("colour w FFFFFFZZ\nw\n").width, 0) << "bad colour";

    SpriteImage ramp = SpriteImage::Filled(40, 40, 0);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ramp.At(x, y) = 0xFF000000 | uint32_t(x * 6) << 16 | uint32_t(y * 6) << 8;
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(arrow);
    writer.AddFrame(ramp);
    WriteData("Arrow.spr", writer.Build());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Arrow.spr"));
    GuardedSurface target(8, 6);
    sprite.Draw(target.Surface(), 0, 0, 0, false, 0.0f);
    EXPECT_EQ(target.At(1, 1), 0u);
    EXPECT_EQ(target.At(0, 2), 0xFFFFFFu);
    // The arrow has 1 + 2 + 3 = 6 solid pixels. The black one counts too, as it differs from the
    // background.
    EXPECT_EQ(target.Changed(), 6);
    uint32_t pixel = 0;
    CBufferSurface one(1, 1, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(&pixel));
    // Moves the ramp so that its last pixel, (39, 39), falls on the single target pixel. Its red
    // was 39 * 6 = 234, and the tolerance of 32 allows for the reduced palette.
    sprite.Draw(one, -39, -39, 1, false, 0.0f);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 234, 32) << "the nearest of the kept colours";
}

}  // namespace

namespace {

// Does not start the library itself, because the test picks a new display format for each case.
class Spr16BitTest : public SpriteTest {};

TEST_F(Spr16BitTest, SixteenBitDisplaysTakeTheirLayoutAndBlendPerChannel)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(SpriteImage::Filled(1, 1, 0xFFFF8040));
    WriteData("Orange.spr", writer.Build());
    struct Case {
        CPixelFormat format;
        int32_t level;
        uint16_t before, expected;
    };
    // In 565 the colour becomes 31, 32, 8, which packs to 0xFC08; in 555 green is 16, giving
    // 0x7E08. Level 15 halves each channel by itself: over black 15, 16, 4 gives 0x7A04. Over
    // white, green is (32 + 63) / 2 = 47 and blue (8 + 31) / 2 = 19, giving 0xFDF3.
    const Case cases[] = {
        {CPixelFormat::kR5G6B5, 31, 0x0000, 0xFC08},  {CPixelFormat::kX1R5G5B5, 31, 0x0000, 0x7E08},
        {CPixelFormat::kR5G6B5, 15, 0x0000, 0x7A04},  {CPixelFormat::kR5G6B5, 15, 0xFFFF, 0xFDF3},
        {CPixelFormat::kX1R5G5B5, 15, 0x0000, 0x3D04},
    };
    for (const Case& c : cases) {
        // Without the release, the new start would be ignored and the previous format would stay
        // in force.
        ReleaseSprLib();
        Start(c.format);
        CSpr sprite;
        ASSERT_TRUE(sprite.Load("Orange.spr"));
        sprite.SetTransparency(c.level);
        uint16_t pixel = c.before;
        CBufferSurface target(1, 1, c.format, reinterpret_cast<uint8_t*>(&pixel));
        sprite.Draw(target, 0, 0, 0, false, 0.0f);
        EXPECT_EQ(pixel, c.expected) << c.format.Name() << " level " << c.level << " over " << c.before;
        uint32_t wide = 0;
        CBufferSurface wrongDepth(1, 1, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(&wide));
        // The library is set to two bytes per pixel here, so drawing on a four-byte surface must
        // be refused before it writes anything.
        sprite.Draw(wrongDepth, 0, 0, 0, false, 0.0f);
        EXPECT_EQ(wide, 0u) << "a surface of another depth is left alone";
    }
}

}  // namespace
