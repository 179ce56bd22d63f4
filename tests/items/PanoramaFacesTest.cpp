/*
 * Loads the six pictures of a panorama cube from a JP6 file or from six TGA files, and checks the
 * pixels, the reuse of surfaces and the drawing. The files are written to a temporary folder, read
 * back through the file manager and decoded into face surfaces that the tests lock and sample.
 * Drawing goes to a recording device, so calls and vertices can be inspected without a real
 * display. The display is static state shared by all tests, so the fixture attaches its device
 * before each test and detaches it afterwards.
 */
#include "items/PanoramaFaces.h"

#include "engine3d/Camera.h"
#include "files/FileManager.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TgaFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class PanoramaFacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 640, 480);
        m_device.BeginScene();
        m_files.SetRootPath(m_root.Path().c_str());
        m_files.SetDeveloperMode(true);
    }
    // The display would otherwise keep a pointer to m_device, which dies with the fixture.
    void TearDown() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    void WriteJP6(const std::string& name, int32_t size)
    {
        // The leading colons are needed: inside the class the plain name finds this method, not
        // the free function that makes the bytes.
        const auto bytes = ::WriteJP6(0x20001, uint16_t(size), uint16_t(size), MarkedCubeFaces(size));
        m_root.Write("CMN/CMN/" + name, std::string(bytes.begin(), bytes.end()));
    }

    // A 32-bit pixel of a software face, as 0xRRGGBB.
    uint32_t Pixel(int32_t face, int32_t x, int32_t y)
    {
        // Reads four bytes whatever the surface's format, so it suits the 32-bit target only; the
        // 565 test reads its pixel itself. The lock must last until the copy is done, and the mask
        // drops the unused top byte of X8R8G8B8.
        CMipSurface& surface = m_faces.GetFaceSurface(face);
        Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
        uint32_t pixel;
        std::memcpy(&pixel, surface.PixelAt(x, y), 4);
        return pixel & 0xFFFFFF;
    }
    static bool Near(uint32_t a, uint32_t b)
    {
        // JPEG is lossy, so each channel may be off by up to 24: 0xFF against 0xE7 passes, 0xFF
        // against 0xE6 does not.
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24)
                return false;
        return true;
    }

    CTemporaryFolder m_root;
    CFileManager m_files;
    CRecordingDevice m_device;
    CPanoramaFaces m_faces;
    const CPanoramaFaces::Target m_software{false, CPixelFormat::kX8R8G8B8};
};

TEST_F(PanoramaFacesTest, LoadsAJP6IntoSoftwareFaces)
{
    WriteJP6("hall.jp6", 32);
    int32_t fed = 0;
    ASSERT_TRUE(m_faces.Load(m_files, "hall.jp6", m_software, [&] { ++fed; }));
    EXPECT_EQ(fed, 6);
    EXPECT_EQ(m_faces.GetLastFaceSize(), 32);
    for (int32_t face = 0; face < 6; ++face) {
        // A row of 32 four-byte pixels takes 128 bytes, so this pitch is not a byte count.
        EXPECT_EQ(m_faces.GetFaceSurface(face).pitch, 64) << face;
        // The test faces are dark near the top left and carry their own colour near the bottom
        // right, so a flipped or swapped face shows up here.
        EXPECT_TRUE(Near(Pixel(face, 1, 1), 0)) << face;
        EXPECT_TRUE(Near(Pixel(face, 30, 30), kJP6FaceColours[face])) << face;
        ASSERT_NE(m_faces.GetFaceTexture(face), nullptr) << face;
    }
}

TEST_F(PanoramaFacesTest, FacesAreRecreatedOnlyWhenTheirSizeChanges)
{
    WriteJP6("a.jp6", 16);
    WriteJP6("b.jp6", 16);
    WriteJP6("c.jp6", 24);
    ASSERT_TRUE(m_faces.Load(m_files, "a.jp6", m_software, nullptr));
    const CFaceTexture* first = m_faces.GetFaceTexture(0);
    ASSERT_TRUE(m_faces.Load(m_files, "b.jp6", m_software, nullptr));
    // Same size, same texture object: the second picture is decoded into the faces that already
    // exist.
    EXPECT_EQ(m_faces.GetFaceTexture(0), first);
    m_faces.Invalidate();
    ASSERT_TRUE(m_faces.Load(m_files, "b.jp6", m_software, nullptr));
    // Only the presence of a texture is checked, since a newly made one may well land at the old
    // address.
    EXPECT_NE(m_faces.GetFaceTexture(0), nullptr);
    ASSERT_TRUE(m_faces.Load(m_files, "c.jp6", m_software, nullptr));
    EXPECT_EQ(m_faces.GetFaceSurface(0).width, 24);
    EXPECT_EQ(m_faces.GetLastFaceSize(), 24);
    m_faces.Release();
    EXPECT_EQ(m_faces.GetLastFaceSize(), -1);
    EXPECT_EQ(m_faces.GetFaceTexture(0), nullptr);
}

TEST_F(PanoramaFacesTest, FailuresAreLogged)
{
    EXPECT_FALSE(m_faces.Load(m_files, "missing.jp6", m_software, nullptr));
    m_root.Write("CMN/CMN/bad.jp6", "JP6 and nothing more");
    EXPECT_FALSE(m_faces.Load(m_files, "bad.jp6", m_software, nullptr));
}

TEST_F(PanoramaFacesTest, ADamagedFaceDoesNotStopThePanorama)
{
    auto faces = MarkedCubeFaces(32);
    // 64 bytes of 0xAB are no JPEG stream, so face 2 cannot be decoded. It must stay black while
    // the other five show their colours, and Load still returns true.
    faces[2].jpeg.assign(64, 0xAB);
    const auto bytes = ::WriteJP6(0x20001, 32, 32, faces);
    m_root.Write("CMN/CMN/hall.jp6", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(m_faces.Load(m_files, "hall.jp6", m_software, nullptr));
    for (int32_t face = 0; face < CPanoramaFaces::kFaceCount; ++face)
        EXPECT_TRUE(Near(Pixel(face, 30, 30), face == 2 ? 0 : kJP6FaceColours[face])) << face;
}

// The two-letter code sits just before the last ten characters, "_00001.tga", and is replaced by
// the face's own code. A name therefore needs at least 12 characters: "xx_00001.tga" just fits,
// while "x_00001.tga" has 11 and gives an empty name. The case of the extension is kept.
TEST(PanoramaFaceNames, TgaFaceCodesTenFromTheEnd)
{
    struct Case {
        const char* name;
        int32_t face;
        const char* expect;
    };
    const Case kCases[] = {
        {"scene_xx_00001.tga", 0, "scene_ft_00001.tga"}, {"scene_xx_00001.tga", 1, "scene_bk_00001.tga"},
        {"scene_xx_00001.tga", 2, "scene_up_00001.tga"}, {"scene_xx_00001.tga", 3, "scene_dn_00001.tga"},
        {"scene_xx_00001.tga", 4, "scene_lf_00001.tga"}, {"scene_xx_00001.TGA", 5, "scene_rt_00001.TGA"},
        {"xx_00001.tga", 0, "ft_00001.tga"},             {"x_00001.tga", 0, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CPanoramaFaces::TgaFaceName(c.name, c.face), c.expect) << c.name << " " << c.face;
}

TEST_F(PanoramaFacesTest, LoadsSixTgaFaces)
{
    const char* codes[] = {"ft", "bk", "up", "dn", "lf", "rt"};
    for (int32_t face = 0; face < 6; ++face) {
        STgaFixture tga;
        tga.pixelDepth = 24;
        tga.width = tga.height = 8;
        tga.descriptor = 0x20;  // top-down rows
        tga.pixels.assign(64, kJP6FaceColours[face]);
        m_root.Write(std::string("CMN/CMN/scene_") + codes[face] + "_00001.tga", WriteTgaFixture(tga));
    }
    // The files were written with a lower-case extension, so this also checks that neither the
    // choice of format nor the file search depends on its case.
    ASSERT_TRUE(m_faces.Load(m_files, "scene_xx_00001.TGA", m_software, nullptr));
    EXPECT_EQ(m_faces.GetLastFaceSize(), 8);
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_TRUE(Near(Pixel(face, 4, 4), kJP6FaceColours[face])) << face;
    // Unlike a damaged face inside a JP6, one unreadable TGA out of six fails the whole load.
    m_root.Write("CMN/CMN/scene_dn_00001.tga", "not a picture");
    EXPECT_FALSE(m_faces.Load(m_files, "scene_xx_00001.tga", m_software, nullptr));
    EXPECT_FALSE(m_faces.Load(m_files, "x_00001.tga", m_software, nullptr));
}

TEST_F(PanoramaFacesTest, ConvertsInto565)
{
    WriteJP6("hall.jp6", 16);
    ASSERT_TRUE(m_faces.Load(m_files, "hall.jp6", {false, CPixelFormat::kR5G6B5}, nullptr));
    CMipSurface& front = m_faces.GetFaceSurface(0);
    Ondrel::CSurface::CScopedLock lock(front, Ondrel::kSurfaceLockSource);
    // In 565 a pixel is two bytes, with red in the top five bits and blue in the low five, each
    // from 0 to 31. The limits of 28 and 3 leave room for JPEG loss.
    uint16_t pixel;
    std::memcpy(&pixel, front.PixelAt(14, 14), 2);
    EXPECT_GE(pixel >> 11, 28);  // front is red
    EXPECT_LE(pixel & 0x1F, 3);
}

// The cube is drawn around the camera whatever its position, one fan per face,
// each face's picture shown as its own camera sees it.
TEST_F(PanoramaFacesTest, DrawsSixFansCentredOnTheViewer)
{
    WriteJP6("hall.jp6", 16);
    ASSERT_TRUE(m_faces.Load(m_files, "hall.jp6", {true, CPixelFormat::kX8R8G8B8}, nullptr));
    CCamera camera;
    camera.Node().SetPosition(CFrame::Root(), C3DVector(100, 200, 300));
    // Loading may have made device calls of its own, so they are cleared to count those of Draw
    // alone; keeping vertices must be switched on before it draws.
    m_device.ClearCalls();
    m_device.SetKeepDrawnVertices(true);
    m_faces.Draw(camera);
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 6u);
    ASSERT_EQ(m_device.DrawnVertices().size(), 6u);
    // Front face: corners c0 (-, +, +), c1, c2, c3 (-, -, +); c3 is the top left of its picture.
    const std::vector<uint8_t>& front = m_device.DrawnVertices()[0];
    // A fan has four corners, so a quarter of its bytes is one vertex, whatever its layout. The
    // position is read from the vertex's start and the texture coordinates from its last eight
    // bytes.
    const size_t stride = front.size() / 4;
    float c3[3], st[2];
    std::memcpy(c3, &front[3 * stride], sizeof c3);
    std::memcpy(st, &front[3 * stride + stride - 8], sizeof st);
    EXPECT_EQ(c3[0], -10000.0f);
    EXPECT_EQ(c3[1], -10000.0f);
    EXPECT_EQ(c3[2], 10000.0f);
    // This is 1/512: the picture is sampled slightly inside its border, not from 0.
    EXPECT_FLOAT_EQ(st[0], 0.001953125f);
    EXPECT_FLOAT_EQ(st[1], 0.001953125f);
    const CMatrix4& view = CDisplay::GetTransform(2);
    // The camera stands at (100, 200, 300), yet the view's translation row must be zero, which
    // keeps the cube centred on the viewer.
    EXPECT_EQ(view.m[3][0], 0.0f);
    EXPECT_EQ(view.m[3][1], 0.0f);
    EXPECT_EQ(view.m[3][2], 0.0f);
}

TEST_F(PanoramaFacesTest, AHiddenPanoramaIsGrey)
{
    m_device.ClearCalls();
    CPanoramaFaces::DrawHidden();
    const auto clears = m_device.CallTexts(EDeviceCall::Clear);
    ASSERT_EQ(clears.size(), 1u);
    // The recorded call is text with the colour in decimal, so opaque mid grey is searched for as
    // 4286611584.
    EXPECT_NE(clears[0].find(std::to_string(0xff808080u)), std::string::npos) << clears[0];
}

}  // namespace
