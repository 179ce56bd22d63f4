// Sprite-world files on a panorama: software drawing into the visible faces,
// zones into the tile masks, and the hardware pieces with their margin.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "items/SpwFile.h"
#include "items/SpwPanorama.h"
#include "tests/items/SprHardwareFixture.h"

namespace {

// Much smaller than the 512-pixel faces of the files, so pieces can run over the edge of a face
// surface.
constexpr int32_t kFaceSide = 64;

// Six black face surfaces with freely set rectangles, and a record of the calls the file makes.
// Software drawing is measured by counting the pixels that are no longer 0, and zones by the
// recorded marks.
class CFakePanorama : public CSpwPanorama {
public:
    CFakePanorama()
    {
        for (auto& surface : surfaces) {
            surface = std::make_unique<CBufferSurface>(kFaceSide, kFaceSide, CPixelFormat::kX8R8G8B8);
            // Filling in one run, like the count in Drawn, takes the rows to lie directly after
            // one another, 64 x 64 pixels of four bytes.
            std::fill_n(reinterpret_cast<uint32_t*>(surface->bits), kFaceSide * kFaceSide, 0u);
        }
        for (auto& rect : rects)
            rect = {0, kFaceSide - 1, kFaceSide - 1, 0, true};
    }
    FaceRect GetFaceScreenRect(int32_t face) const override { return rects[size_t(face)]; }
    Ondrel::CSurface* GetFaceSurface(int32_t face) override { return surfaces[size_t(face)].get(); }
    void MarkFaceTiles(int32_t face, int32_t firstRow, int32_t lastRow, int32_t right, int32_t left) override
    {
        marks.push_back({face, firstRow, lastRow, right, left});
    }
    const CCamera& GetPanoramaCamera() const override { return camera; }
    const CCamera& SelectFaceCamera(int32_t face) override
    {
        selected.push_back(face);
        return camera;
    }
    int32_t Drawn(int32_t face) const
    {
        const auto* pixels = reinterpret_cast<const uint32_t*>(surfaces[size_t(face)]->bits);
        return int32_t(std::count_if(pixels, pixels + kFaceSide * kFaceSide, [](uint32_t p) { return p != 0; }));
    }

    std::array<std::unique_ptr<CBufferSurface>, 6> surfaces;
    std::array<FaceRect, 6> rects;
    std::vector<std::array<int32_t, 5>> marks;
    std::vector<int32_t> selected;
    CCamera camera;
};

// Frame 0 has a piece on face 0 at (10, 20) and one on face 2 at (60, 62); frame 1 has a 2 x 2
// piece on face 1. Their colours are all non-zero, which Drawn relies on.
std::vector<uint8_t> Lamp(int32_t width = 4, int32_t height = 3)
{
    CSpriteWriter writer = CSpriteWriter::World(512);
    writer.AddWorldFrame({{0, 10, 20, SpriteImage::Filled(width, height, 0xFFFFFFFF)},
                          {2, 60, 62, SpriteImage::Filled(width, height, 0xFF00FFFF)}});
    writer.AddWorldFrame({{1, 0, 0, SpriteImage::Filled(2, 2, 0xFF0000FF)}});
    return writer.Build();
}

class SpwFileTest : public SpriteTest {
protected:
    SpwFileTest() { Start(CPixelFormat::kX8R8G8B8); }
    CFakePanorama m_panorama;
};

TEST_F(SpwFileTest, FramesAreDrawnOnTheVisibleFacesWithinTheirRectangles)
{
    WriteData("Lamp.spw", Lamp());
    CSpwFile file;
    ASSERT_TRUE(file.Load("Lamp.spw"));
    EXPECT_EQ(file.GetFrameCount(), 2);
    // Drawing without a panorama has to be harmless, and a null panorama is refused.
    file.Draw(nullptr, 0);
    EXPECT_FALSE(file.SetPanorama(nullptr));
    EXPECT_EQ(m_panorama.Drawn(0), 0) << "no panorama yet";
    ASSERT_TRUE(file.SetPanorama(&m_panorama));
    // The piece on face 0 covers rows 20 to 22, so one row of 4 pixels remains.
    m_panorama.rects[0].bottom = 20;  // row 20 is the last one inside
    m_panorama.rects[1].visible = false;
    file.Draw(nullptr, 0);
    EXPECT_EQ(m_panorama.Drawn(0), 4);
    // From (60, 62) the 4 x 3 piece keeps its 4 columns but only rows 62 and 63, which makes 8
    // pixels.
    EXPECT_EQ(m_panorama.Drawn(2), 8) << "clipped by the face surface";
    file.Draw(nullptr, 1);
    EXPECT_EQ(m_panorama.Drawn(1), 0) << "a hidden face is not drawn";
    // The frame becomes current even though its one face is hidden.
    EXPECT_EQ(file.GetCurrentFrame(), 1);
    file.Draw(nullptr, 2);
    file.Draw(nullptr, -1);
    EXPECT_EQ(file.GetCurrentFrame(), 1) << "frames beyond the file are refused";
    EXPECT_FALSE(m_panorama.surfaces[0]->IsLocked());
}

TEST_F(SpwFileTest, ARectangleOutsideTheFaceSurfaceIsCutToIt)
{
    WriteData("Lamp.spw", Lamp(200, 200));
    CSpwFile file;
    ASSERT_TRUE(file.Load("Lamp.spw"));
    file.SetPanorama(&m_panorama);
    m_panorama.rects[0] = {-50, 500, 500, -50, true};
    file.Draw(nullptr, 0);
    // The piece starts at (10, 20) and runs past the surface, leaving 54 columns and 44 rows, 2376
    // pixels. The rectangle from -50 to 500 must not let the drawing leave the surface.
    EXPECT_EQ(m_panorama.Drawn(0), (kFaceSide - 10) * (kFaceSide - 20));
}

TEST_F(SpwFileTest, ZonesMarkTheTilesOfVisibleFaces)
{
    WriteData("Lamp.spw", Lamp());
    CSpwFile file;
    ASSERT_TRUE(file.Load("Lamp.spw"));
    file.SetPanorama(&m_panorama);
    m_panorama.rects[2].visible = false;
    file.BuildZones(0);
    ASSERT_EQ(m_panorama.marks.size(), 1u);
    // The order is face, first row, last row, right, left. Rows are inclusive, 20 to 22, while
    // right is one past the last column, so 10 to 13 means four columns starting at 10.
    EXPECT_EQ(m_panorama.marks[0], (std::array<int32_t, 5>{0, 20, 22, 13, 10}));
    file.BuildZones(7);
    EXPECT_EQ(m_panorama.marks.size(), 1u);
}

TEST_F(SpwFileTest, LoadRefusesSpritesAndMissingFilesAndEmptiesTheFile)
{
    WriteData("Lamp.spw", Lamp());
    CSpriteWriter sprite = CSpriteWriter::Sprite();
    sprite.AddFrame(SpriteImage::Filled(2, 2, 0xFFFFFFFF));
    WriteData("Cursor.spr", sprite.Build());
    CSpwFile file;
    // A successful load comes first, so that the failed one can be seen to empty the file and not
    // merely leave it empty.
    ASSERT_TRUE(file.Load("Lamp.spw"));
    EXPECT_FALSE(file.Load("Cursor.spr"));
    EXPECT_EQ(file.GetFrameCount(), 0);
    EXPECT_TRUE(file.GetFileName().empty());
    EXPECT_FALSE(file.Load("Missing.spw"));
    EXPECT_FALSE(file.Load(nullptr));
}

TEST(SpwFaceTest, PiecesKeepAMarginOfAPixelPer512OfTheFace)
{
    struct Case {
        int32_t faceSize;
        SprZone rect;
        bool kept;
        SprZone expected;
        int32_t clipLeft, clipTop, clipRight, clipBottom;
    };
    // The margin is 2 pixels for a face of 1024 and 1 for 512. A cut at the left or top moves the
    // clip's edge to the margin: with a margin of 2, a rectangle from 0 with width 100 becomes 2
    // with width 98. A cut on the far side shortens the clip by the same amount: 500 + 12 passes
    // 511 by one, so the width is 11 and the clip ends at 99. A piece with nothing left inside the
    // margin is dropped.
    const Case cases[] = {
        {1024, {0, 0, 100, 50}, true, {2, 2, 98, 48}, 2, 2, 100, 50},
        {512, {0, 5, 10, 10}, true, {1, 5, 9, 10}, 1, 0, 100, 50},
        {1024, {1, 1, 10, 10}, true, {2, 2, 9, 9}, 2, 2, 100, 50},
        {512, {500, 500, 12, 12}, true, {500, 500, 11, 11}, 0, 0, 99, 49},
        {768, {0, 0, 1, 1}, false, {}, 0, 0, 0, 0},
        {512, {511, 0, 3, 3}, false, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SprTexturePiece piece{c.rect, {nullptr, 0, 0, 50, 0, 100}, 128};
        // The piece is changed in place, and its contents are compared just when it is kept.
        EXPECT_EQ(KeepInsideFace(piece, c.faceSize), c.kept) << c.faceSize << " " << c.rect.x;
        if (!c.kept)
            continue;
        const SprZone& r = piece.rect;
        EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}),
                  (std::vector<int32_t>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
        EXPECT_EQ((std::vector<int32_t>{piece.clip.left, piece.clip.top, piece.clip.right, piece.clip.bottom}),
                  (std::vector<int32_t>{c.clipLeft, c.clipTop, c.clipRight, c.clipBottom}));
    }
}

class SpwFileHardwareTest : public SprHardwareTest {
protected:
    CFakePanorama m_panorama;
};

TEST_F(SpwFileHardwareTest, ZonesOf127AreOnePieceAndOf128Two)
{
    struct Case {
        int32_t width;
        size_t quads;
    };
    for (const Case& c : {Case{127, 1}, Case{128, 2}, Case{15, 1}}) {
        WriteData("Wide.spw", Lamp(c.width, 5));
        CSpwFile file;
        ASSERT_TRUE(file.Load("Wide.spw"));
        file.SetPanorama(&m_panorama);
        // Hides the faces first and then shows face 0 alone, since the file also has a piece on
        // face 2 that would add quads. The rectangle reaches to 511 so that the 128 columns from x
        // = 10 are not cut before they are split into 127 and 1.
        m_panorama.rects = {};
        m_panorama.rects[0] = {0, 511, 511, 0, true};
        // Forgets the calls of loading and of earlier cases, so that the count covers this one
        // draw.
        m_device.ClearCalls();
        file.Draw(nullptr, 0);
        EXPECT_EQ(Quads(), c.quads) << c.width;
    }
}

TEST_F(SpwFileHardwareTest, OnlyOpaqueOrNotMattersForTheStates)
{
    WriteData("Lamp.spw", Lamp());
    CSpwFile file;
    ASSERT_TRUE(file.Load("Lamp.spw"));
    file.SetPanorama(&m_panorama);
    // Draws frame 0 at a transparency and returns the device calls of that draw as text, which
    // makes two levels comparable.
    const auto callsAt = [&](int32_t transparency) {
        file.SetTransparency(transparency);
        m_device.ClearCalls();
        file.Draw(nullptr, 0);
        return m_device.CallTexts();
    };
    // Levels 10 and 30 must give identical calls, and 31, the opaque level, must differ. The quads
    // counted afterwards are those of the last draw, at 31.
    const auto ten = callsAt(10);
    EXPECT_EQ(ten, callsAt(30));
    EXPECT_NE(ten, callsAt(31));
    EXPECT_EQ(Quads(), 2u) << "faces 0 and 2";
    file.BuildZones(0);
    EXPECT_TRUE(m_panorama.marks.empty()) << "no tile masks in hardware mode";
}

}  // namespace
