/*
 * Checks the pieces that keep a six-faced cube picture intact and map the screen onto it. A tile
 * mask records which parts of a face were drawn over, as one 64-bit word per row. The tile store
 * uses six such masks twice: CollectRuns saves the marked pixels before drawing, and CopyRuns puts
 * them back afterwards. The cube cameras turn towards each face and tell which face and pixel lie
 * under a screen point.
 */
#include "items/CubeCameras.h"
#include "items/CubeTiles.h"
#include "items/TileMask.h"

#include "framework/MipSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

TEST(TileMask, TileWidthFromTheFaceWidth)
{
    // The tile is wide enough for the face to fit into the 64 bits of a row: 1024 / 16 and 512 / 8
    // give 64 columns, 768 / 16 gives 48. The width does not fall below 1, even for an empty face.
    struct Case {
        int32_t width, tile;
    };
    for (const Case& c : {Case{1024, 16}, Case{768, 16}, Case{512, 8}, Case{32, 1}, Case{0, 1}}) {
        CTileMask mask;
        mask.Init(c.width, 4);
        EXPECT_EQ(mask.TileWidth(), c.tile) << c.width;
    }
}

TEST(TileMask, MarksColumnsFromTheTopBit)
{
    CTileMask mask;
    mask.Init(1024, 1024);
    // The arguments are first row, last row, last pixel and first pixel, all inclusive. With
    // 16-pixel tiles, pixels 0 to 15 are column 0, which is bit 63.
    mask.MarkRect(3, 3, 15, 0);
    EXPECT_EQ(mask.RowMask(3), uint64_t(1) << 63);
    mask.MarkRect(5, 6, 1023, 0);
    EXPECT_EQ(mask.RowMask(5), ~uint64_t(0));
    EXPECT_EQ(mask.RowMask(6), ~uint64_t(0));
    mask.MarkRect(7, 7, 47, 16);  // columns 1 and 2
    EXPECT_EQ(mask.RowMask(7), uint64_t(3) << 61);
    EXPECT_EQ(mask.FirstRow(), 3);
    EXPECT_EQ(mask.LastRow(), 7);
    EXPECT_TRUE(mask.IsDirty());
    mask.Reset();
    EXPECT_FALSE(mask.IsDirty());
    for (int32_t row : {3, 5, 6, 7})
        EXPECT_EQ(mask.RowMask(row), 0u) << row;
}

TEST(TileMask, MarksOutsideTheMaskAreDropped)
{
    CTileMask mask;
    mask.Init(1024, 8);
    // Rows 6 to 5000 are cut to 6 and 7. Pixel 1000 lies in column 62 (1000 / 16 = 62.5), and the
    // right end is cut to column 63, leaving the two lowest bits.
    mask.MarkRect(6, 5000, 5000, 1000);  // rows and pixels past the end
    EXPECT_EQ(mask.RowMask(7), uint64_t(3));  // columns 62 and 63
    mask.MarkRect(-10, -1, 20, 0);  // wholly above
    EXPECT_EQ(mask.RowMask(0), 0u);
    EXPECT_EQ(mask.FirstRow(), 6);
}

class CubeTilesTest : public ::testing::Test {
protected:
    CubeTilesTest()
    {
        // Each pixel holds its face in the top byte and its index below, so a restored pixel
        // proves where it came from: face 2 at (47, 20) holds index 20 * 64 + 47 = 1327. The
        // surfaces stay locked until the destructor, as the tests use their bits directly.
        for (size_t k = 0; k < 6; ++k) {
            m_surfaces[k] = std::make_unique<CMipSurface>(64, 64, CPixelFormat::kX8R8G8B8, 64, 1);
            m_surfaces[k]->Allocate();
            m_surfaces[k]->Lock(Ondrel::kSurfaceLockTarget);
            for (int32_t i = 0; i < 64 * 64; ++i)
                reinterpret_cast<uint32_t*>(m_surfaces[k]->bits)[i] = uint32_t(k << 24 | i);
            m_faces[k] = m_surfaces[k].get();
            m_masks[k].Init(1024, 1024);
        }
    }
    ~CubeTilesTest() override
    {
        for (auto& surface : m_surfaces)
            surface->Unlock();
    }
    uint32_t Pixel(size_t face, int32_t x, int32_t y) const
    {
        return *reinterpret_cast<const uint32_t*>(m_surfaces[face]->PixelAt(x, y));
    }

    std::array<std::unique_ptr<CMipSurface>, 6> m_surfaces;
    CCubeTiles::Faces m_faces{};
    CCubeTiles::Masks m_masks;
    CCubeTiles m_tiles;
};

TEST_F(CubeTilesTest, ScribbledTilesComeBackPristine)
{
    // Pixels 5 to 40 touch columns 0 to 2, so whole tiles are saved, pixels 0 to 47; the scribble
    // below covers exactly those.
    m_masks[2].MarkRect(10, 20, 40, 5);
    m_masks[5].MarkRect(0, 63, 1023, 0);  // wider than the 64-pixel face: clipped to it
    m_tiles.CollectRuns(m_masks, m_faces);
    for (int32_t y = 10; y <= 20; ++y)
        for (int32_t x = 0; x < 48; ++x)
            *reinterpret_cast<uint32_t*>(m_surfaces[2]->PixelAt(x, y)) = 0xDEAD;
    Ondrel::CSurface::Fill(*m_surfaces[5], 0xFF00FF00);
    m_tiles.CopyRuns(m_masks, m_faces);
    EXPECT_EQ(Pixel(2, 0, 10), uint32_t(2 << 24 | 10 * 64));
    EXPECT_EQ(Pixel(2, 47, 20), uint32_t(2 << 24 | (20 * 64 + 47)));
    EXPECT_EQ(Pixel(5, 63, 63), uint32_t(5 << 24 | 4095));
    // Pixels outside the marked tiles were not saved: they keep the scribble.
    EXPECT_EQ(Pixel(2, 48, 20), 0u + (2 << 24 | (20 * 64 + 48)));
    // Face 5 alone needs 64 * 64 * 4 = 16384 bytes, and the buffer grows in whole steps.
    EXPECT_GE(m_tiles.BufferSize(), size_t(64 * 64 * 4));
    EXPECT_EQ(m_tiles.BufferSize() % CCubeTiles::kBufferStep, 0u);
}

TEST_F(CubeTilesTest, NothingDirtyKeepsTheBuffer)
{
    m_tiles.CopyRuns(m_masks, m_faces);  // empty buffer: nothing
    m_tiles.CollectRuns(m_masks, m_faces);
    // Even with nothing marked, collecting sets up one step of buffer. Later the buffer keeps its
    // size when the masks are clean again.
    EXPECT_EQ(m_tiles.BufferSize(), CCubeTiles::kBufferStep);
    m_masks[0].MarkRect(0, 63, 63, 0);
    m_tiles.CollectRuns(m_masks, m_faces);
    const size_t grown = m_tiles.BufferSize();
    m_masks[0].Reset();
    m_tiles.CollectRuns(m_masks, m_faces);
    EXPECT_EQ(m_tiles.BufferSize(), grown);
}

// A viewer looking along each face's axis sees that face in the middle of the
// screen, at the middle of the face.
TEST(CubeCameras, ScreenCentreMapsToEachFaceCentre)
{
    constexpr int32_t kSize = 512;
    CCubeCameras cube(kSize);
    CCamera viewer;
    viewer.SetViewportOrigin(320, 240);
    viewer.SetViewportRect(CViewport(0, 0, 639, 479));
    viewer.SetProjection(76 * std::numbers::pi_v<float> / 180, 640, 480, 640, 480);
    for (int32_t face = 0; face < 6; ++face) {
        viewer.Node().SetRotation(CFrame::Root(), CCubeCameras::FaceRotation(face));
        const auto point = cube.ScreenToFace(viewer, 320, 240);
        EXPECT_EQ(point.face, face);
        EXPECT_NEAR(point.x, kSize / 2, 1) << face;
        EXPECT_NEAR(point.y, kSize / 2, 1) << face;
    }
    // Looking at the front: a point left of and above the centre is on the
    // face's left and top.
    viewer.Node().SetRotation(CFrame::Root(), CQuaternion());
    const auto upLeft = cube.ScreenToFace(viewer, 200, 120);
    EXPECT_EQ(upLeft.face, 0);
    EXPECT_LT(upLeft.x, kSize / 2);
    EXPECT_LT(upLeft.y, kSize / 2);
}

TEST(CubeCameras, FacesLookAlongTheirAxes)
{
    // The y axis points down, so face 2 looks up and face 3 looks down. Those two look along y and
    // cannot keep it as their own down, which is why the loop below leaves them out.
    const C3DVector axes[6] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int32_t face = 0; face < 6; ++face) {
        const C3DVector forward = CCubeCameras::FaceRotation(face).Rotate(C3DVector(0, 0, 1));
        EXPECT_NEAR((forward - axes[face]).Length(), 0.0f, 1e-5f) << face;
    }
    // Front, back, left and right keep the world's down as their down.
    for (int32_t face : {0, 1, 4, 5})
        EXPECT_NEAR(CCubeCameras::FaceRotation(face).Rotate(C3DVector(0, 1, 0)).y, 1.0f, 1e-5f) << face;
}

TEST(CubeCameras, SelectingTheCurrentFaceLeavesTheFrame)
{
    CCubeCameras cube(256);
    CCamera& camera = cube.SelectFace(3);
    // Overwrites the rotation as a marker: if selecting face 3 again set the frame anew, w would
    // no longer be 1.
    camera.Node().SetRotation(CFrame::Root(), CQuaternion());
    cube.SelectFace(3);
    EXPECT_EQ(camera.Node().GetRotation(CFrame::Root()).w, 1.0f);
    cube.SelectFace(4);
    EXPECT_EQ(cube.GetCurrentFace(), 4);
    // Slightly more than a quarter turn: 180 * 0.50124586 is about 90.22 degrees.
    EXPECT_NEAR(camera.Fov(), std::numbers::pi_v<float> * 0.50124586f, 1e-6f);
}

TEST(CubeCameras, APointNoFaceShowsAnswersMinusOne)
{
    CCubeCameras cube(256);
    CCamera viewer;
    viewer.SetViewportOrigin(320, 240);
    viewer.SetProjection(1.0f, 640, 480, 640, 480);
    // A viewer in another mode projects nothing: no face can show its points.
    viewer.SetProjectionMode(0);
    const auto point = cube.ScreenToFace(viewer, 17, 23);
    // With face -1 the screen point comes back unchanged, so callers must test the face before
    // using x and y as face pixels.
    EXPECT_EQ(point.face, -1);
    EXPECT_EQ(point.x, 17);
    EXPECT_EQ(point.y, 23);
}

}  // namespace
