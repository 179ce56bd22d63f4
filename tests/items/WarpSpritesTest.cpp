/*
 * Checks which cube faces the panorama reports as visible, and the life of a sprite painted into a
 * face. The sprite test marks tiles, collects them, writes into the face's picture in memory,
 * uploads with OnPaint and then restores with CopyVisibleTiles. The faces and the camera are
 * static and shared by all warp items, so the tests release or reset them when done.
 */
#include "items/WarpItem.h"

#include "files/FileManager.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(WarpFaceRects, OnlyTheFacesInViewAreVisible)
{
    CWarpItem warp("Pano");
    CWarpItem::Look().SetUpCamera(800, 600);
    // The identity rotation looks straight at face 0. The screen rectangles follow the camera only
    // when UpdateFaceRects runs, so it is called again after each turn.
    CWarpItem::Look().GetCamera().Node().SetRotation(CFrame::Root(), CQuaternion());
    warp.UpdateFaceRects();
    const auto& front = warp.GetFaceScreenRect(0);
    ASSERT_TRUE(front.visible);
    // 76 degrees across a face of 90.22: a centred box short of the edges.
    EXPECT_NEAR(front.left + front.right, 511, 2);
    EXPECT_NEAR(front.top + front.bottom, 511, 2);
    EXPECT_GT(front.left, 0);
    EXPECT_GT(front.top, front.left);  // a 4:3 screen shows more of the face across than down
    for (int32_t face = 1; face < 6; ++face)
        EXPECT_FALSE(warp.GetFaceScreenRect(face).visible) << face;

    // Half way between front and right: both show, each cut at the shared edge.
    CWarpItem::Look().GetCamera().Node().SetRotation(CFrame::Root(),
                                                     CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), kPi / 4));
    warp.UpdateFaceRects();
    EXPECT_TRUE(warp.GetFaceScreenRect(0).visible);
    // Either side face is accepted, so the test does not depend on the direction in which a
    // positive angle turns.
    EXPECT_TRUE(warp.GetFaceScreenRect(5).visible || warp.GetFaceScreenRect(4).visible);
    EXPECT_FALSE(warp.GetFaceScreenRect(1).visible);
    CWarpItem::Look().GetCamera().Node().SetRotation(CFrame::Root(), CQuaternion());
}

class WarpSpritesTest : public ::testing::Test {
protected:
    // The device is attached before the faces load, because loading creates their textures on it.
    // The false in the load options keeps a picture of each face in memory beside its texture; the
    // hardware test passes true and gets none.
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 640, 480);
        m_device.BeginScene();
        const auto jp6 = WriteJP6(0x20001, 64, 64, MarkedCubeFaces(64));
        m_root.Write("CMN/CMN/pano.jp6", std::string(jp6.begin(), jp6.end()));
        m_files.SetRootPath(m_root.Path().c_str());
        m_files.SetDeveloperMode(true);
        ASSERT_TRUE(CWarpItem::Faces().Load(m_files, "pano.jp6", {false, CPixelFormat::kX8R8G8B8}, nullptr));
        for (CTileMask& mask : m_warp.TileMasks())
            mask.Init(1024, 1024);
    }
    void TearDown() override
    {
        // The static faces outlive the fixture, so they are released while their device is still
        // attached.
        CWarpItem::ReleaseFaces();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    // Pixel (x, y) of the front face's picture and of its texture.
    std::pair<uint32_t, uint32_t> Front(int32_t x, int32_t y)
    {
        // This needs faces loaded with a picture: GetFaceSurface returns null for hardware faces.
        Ondrel::CSurface* surface = m_warp.GetSpwPanorama()->GetFaceSurface(0);
        Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockSource);
        uint32_t picture, texture;
        std::memcpy(&picture, surface->PixelAt(x, y), 4);
        D3DLOCKED_RECT locked;
        CDeviceTexture* device = CWarpItem::Faces().GetFaceTexture(0)->DeviceTexture();
        device->LockRect(0, &locked, 0);
        std::memcpy(&texture, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        device->UnlockRect(0);
        return {picture, texture};
    }

    CRecordingDevice m_device;
    CTemporaryFolder m_root;
    CFileManager m_files;
    CWarpItem m_warp{"Pano"};
};

TEST_F(WarpSpritesTest, SpritesPaintedIntoAFaceAreWipedAfterTheFrame)
{
    const auto [pristine, uploaded] = Front(40, 40);
    EXPECT_EQ(pristine, uploaded);
    // The marked square spans 32 to 47 both ways and so holds pixel (40, 40), the one painted
    // below.
    m_warp.GetSpwPanorama()->MarkFaceTiles(0, 32, 47, 47, 32);
    m_warp.CollectVisibleTiles();
    {
        // The inner scope ends the write lock before OnPaint reads the picture.
        Ondrel::CSurface* surface = m_warp.GetSpwPanorama()->GetFaceSurface(0);
        Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockTarget);
        const uint32_t sprite = 0xFF123456;
        std::memcpy(surface->PixelAt(40, 40), &sprite, 4);
    }
    m_warp.OnPaint();
    EXPECT_EQ(Front(40, 40).second, 0xFF123456u);  // the texture shows the sprite
    // The wipe has to reach both copies and clear the tile mask; otherwise the sprite would stay
    // in the picture or on the screen.
    m_warp.CopyVisibleTiles();
    EXPECT_EQ(Front(40, 40).first, pristine);
    EXPECT_EQ(Front(40, 40).second, pristine);
    EXPECT_FALSE(m_warp.TileMasks()[0].IsDirty());
}

TEST_F(WarpSpritesTest, HardwareFacesHaveNoPicture)
{
    CWarpItem::ReleaseFaces();
    ASSERT_TRUE(CWarpItem::Faces().Load(m_files, "pano.jp6", {true, CPixelFormat::kX8R8G8B8}, nullptr));
    EXPECT_EQ(m_warp.GetSpwPanorama()->GetFaceSurface(0), nullptr);
    // Marking and copying tiles must cope with a face that has no picture, and must leave no dirty
    // tile behind.
    m_warp.GetSpwPanorama()->MarkFaceTiles(0, 0, 10, 10, 0);
    m_warp.CollectVisibleTiles();
    m_warp.CopyVisibleTiles();
    EXPECT_FALSE(m_warp.TileMasks()[0].IsDirty());
}

}  // namespace
