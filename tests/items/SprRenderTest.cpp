// Hardware sprites on the OpenGL device: the quads of the scratch textures
// put every pixel where the software drawing puts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numbers>
#include <memory>
#include <vector>

#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/2DTexture.h"
#include "framework/RenderStates.h"
#include "engine3d/Matrix4.h"
#include "items/Spr.h"
#include "items/SprLib.h"
#include "items/SprTiles.h"
#include "platform/GLDevice.h"
#include "platform/GLRenderDevice.h"
#include "tests/items/SpriteFixture.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/WindowFixture.h"

namespace {

// A scratch surface in memory over a texture of the device: unlocking
// uploads the pixels, as the device surfaces of the engine do.
class CUploadingSurface : public CBufferSurface {
public:
    // The texture is a public member created on the same device with the same side, so a scratch
    // source can hand out the surface and its texture as a pair.
    CUploadingSurface(CRenderDevice& device, int32_t side)
        : CBufferSurface(side, side, CPixelFormat::kA8R8G8B8), texture(device, side)
    {
    }
    // Copies the surface into level 0 of the device texture row by row, because the pitch of the
    // locked texture may be wider than the bytes of a row. A failed lock ends the upload through
    // the assertion before the pointer in locked is used.
    void VirtualUnlock() override
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture.DeviceTexture()->LockRect(0, &locked, 0), D3D_OK);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch, Row(y), size_t(RowBytes()));
        texture.DeviceTexture()->UnlockRect(0);
    }

    // A one-level texture that makes its device object in the constructor and owns it. After
    // ReleaseDeviceObject, DeviceTexture returns null. UpdateLevel does nothing because the pixels
    // arrive through VirtualUnlock of the surface around it.
    class CTextureOf : public C2DTexture {
    public:
        CTextureOf(CRenderDevice& device, int32_t side)
            : C2DTexture(uint32_t(side), uint32_t(side), CPixelFormat::kA8R8G8B8, 1, 0)
        {
            D3DTEXTURE_DESC desc;
            desc.width = desc.height = uint32_t(side);
            desc.levels = 1;
            desc.format = CPixelFormat::kA8R8G8B8;
            device.CreateTexture(desc, &m_texture);
        }
        void ReleaseDeviceObject() override { m_texture.reset(); }
        CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
        void UpdateLevel(uint32_t, Ondrel::CSurface&) override {}

    private:
        std::unique_ptr<CDeviceTexture> m_texture;
    } texture;
};

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A picture of stripes and holes, larger than one 128-pixel tile.
SpriteImage Pattern()
{
    // At 140 pixels wide the picture needs two tiles, 128 and 12 wide, so the seam between two
    // quads is compared as well.
    SpriteImage image = SpriteImage::Filled(140, 20, 0);
    // Holes stay 0 and move by two columns from row to row. Red differs in each of the 140
    // columns, since 7 x has no repeat modulo 256 in that range, and green grows by 12 per row up
    // to 228. A picture shifted by one pixel therefore differs by more than the tolerances below.
    // Blue is 0x40, so a drawn pixel cannot pass for the black background.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if ((x + 2 * y) % 7 != 0)
                image.At(x, y) = 0xFF000000 | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 12) << 8 | 0x40;
    return image;
}

class SprRenderTest : public SpriteTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_window.Handle(), nullptr);
        ASSERT_EQ(AttachOpenGLDisplay(m_window.Handle(), kWidth, kHeight, m_device), D3D_OK);
        // Makes surfaces of 16, 32, 64 and 128 pixels, the texture sides that the tile planning
        // asks for.
        for (int32_t side = 16; side <= 128; side *= 2)
            m_scratch.push_back(std::make_unique<CUploadingSurface>(*m_device, side));
        CSpriteWriter writer = CSpriteWriter::Sprite();
        writer.AddFrame(Pattern(), -3, -2);
        WriteData("Pattern.spr", writer.Build());
    }
    void TearDown() override
    {
        // The scratch source holds a pointer to this fixture and hands out pointers into
        // m_scratch, so it is removed before the surfaces go. The textures are freed and stage 0
        // is unbound while the device still exists, and the display lets go of the device before
        // it is destroyed.
        SetSprScratchSource(nullptr);
        m_scratch.clear();
        CDisplay::SetTexture(0, nullptr);
        CDisplay::ApplyStates();
        CDisplay::ReleaseImmediateBuffer();
        CDisplay::AttachDevice(nullptr, 0, 0);
        m_device.reset();
    }

    // The sprite drawn at (x, y) in software, over black.
    std::vector<uint32_t> Software(int32_t x, int32_t y, int32_t level)
    {
        Start(CPixelFormat::kX8R8G8B8, false);
        CSpr sprite;
        EXPECT_TRUE(sprite.Load("Pattern.spr"));
        sprite.SetTransparency(level);
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
        // The surface draws straight into the vector's memory, so the returned vector is the
        // finished picture without a copy.
        CBufferSurface screen(kWidth, kHeight, CPixelFormat::kX8R8G8B8, reinterpret_cast<uint8_t*>(pixels.data()));
        sprite.Draw(screen, x, y, 0, false, 0.0f);
        // Releasing the library here lets the next Start set it up again for the other way of
        // drawing.
        ReleaseSprLib();
        return pixels;
    }

    // The same through the device: scratch textures and quads over a
    // projection of the display's pixels.
    std::vector<uint32_t> Hardware(int32_t x, int32_t y, int32_t level)
    {
        Start(CPixelFormat::kX8R8G8B8, true);
        // Screen and device get the same size, so one sprite pixel covers one device pixel and the
        // two pictures can be compared directly.
        m_core->SetCameras(kWidth, kHeight, kWidth, kHeight);
        // Finds the scratch surface whose width equals the requested side. A side that was not
        // made in SetUp gets an empty SprScratchTexture.
        SetSprScratchSource([this](int32_t side) {
            for (auto& scratch : m_scratch)
                if (scratch->width == side)
                    return SprScratchTexture{scratch.get(), &scratch->texture, side};
            return SprScratchTexture{};
        });
        CSpr sprite;
        EXPECT_TRUE(sprite.Load("Pattern.spr"));
        sprite.SetTransparency(level);
        CMatrix4 projection;
        // Points are row vectors, with the translation in the last row: x becomes 2x / 200 - 1 and
        // y becomes 1 - 2y / 150. Pixel corner (0, 0) lands on (-1, 1), the top left of clip
        // space, (100, 75) on (0, 0) and (200, 150) on (1, -1).
        projection.SetRows({2.0f / kWidth, 0, 0, 0}, {0, -2.0f / kHeight, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1});
        CDisplay::SetTransform(CRenderStates::kProjectionMatrix, projection);
        CDisplay::SetLighting(false);
        const uint32_t black = 0xFF000000;
        CDisplay::Clear(3, &black, 1.0f, 0);
        CDisplay::BeginScene();
        // Draw needs a target surface here too, but the result is read from the presented picture
        // and not from this memory.
        CBufferSurface screen(kWidth, kHeight, CPixelFormat::kX8R8G8B8);
        sprite.Draw(screen, x, y, 0, false, 0.0f);
        CDisplay::EndScene();
        m_device->Present();
        int32_t width = 0, height = 0;
        std::vector<uint32_t> shown =
            static_cast<Platform::CGLRenderDevice*>(m_device.get())->ReadPresentedPicture(&width, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        ReleaseSprLib();
        return shown;
    }

    // Members are destroyed in reverse order, so the window outlives the device and the device
    // outlives the scratch textures, even when a test ends early.
    CGLTestWindow m_window{kWidth, kHeight};
    std::unique_ptr<CRenderDevice> m_device;
    std::vector<std::unique_ptr<CUploadingSurface>> m_scratch;
};

// Counts pixels, not channels: the first channel that is off by more than the tolerance ends the
// check of that pixel. With a tolerance of 1, blue 0x40 against 0x42 counts once. The top byte is
// left out because it carries no colour in X8R8G8B8. Only the common length is compared; Hardware
// checks the picture size itself.
int32_t Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t tolerance)
{
    int32_t mismatches = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) > tolerance) {
                ++mismatches;
                break;
            }
    return mismatches;
}

TEST_F(SprRenderTest, HardwareQuadsPutEveryPixelWhereSoftwareDoes)
{
    struct Case {
        int32_t x, y, level, tolerance;
    };
    // The first case lies wholly on the screen, and the second is cut by the left and bottom
    // edges. The third is translucent, level 31 being opaque, and blending gets a wider tolerance
    // of 4.
    for (const Case& c : {Case{20, 30, 31, 1}, Case{-40, 140, 31, 1}, Case{70, 10, 15, 4}}) {
        const std::vector<uint32_t> software = Software(c.x, c.y, c.level);
        const std::vector<uint32_t> hardware = Hardware(c.x, c.y, c.level);
        EXPECT_EQ(Mismatches(software, hardware, c.tolerance), 0) << c.x << "," << c.y << " level " << c.level;
    }
}

}  // namespace

#include "items/CubeCameras.h"
#include "items/SpwFile.h"
#include "items/SpwPanorama.h"

namespace {

// The panorama looks straight at face 0 with a field of view of 90 degrees.
class CFrontPanorama : public CSpwPanorama {
public:
    CFrontPanorama() : m_cube(512)
    {
        // The optical centre is the middle of the screen, (100, 75), which is where the centre of
        // face 0, face pixel (256, 256), has to appear.
        m_camera.SetViewportOrigin(kWidth * 0.5f, kHeight * 0.5f);
        m_camera.SetViewportRect(CViewport(0, 0, kWidth - 1, kHeight - 1));
        m_camera.SetProjection(std::numbers::pi_v<float> / 2, kWidth, kHeight, kWidth, kHeight);
        m_camera.SetFar(100000.0f);
        m_camera.Node().SetRotation(CFrame::Root(), CCubeCameras::FaceRotation(0));
    }
    // The bounds are inclusive, 0 to 511 both ways, and face 0 is the one visible face.
    FaceRect GetFaceScreenRect(int32_t face) const override { return {0, 511, 511, 0, face == 0}; }
    // There is no face surface in memory, so this panorama suits hardware drawing, which puts its
    // quads through the face cameras.
    Ondrel::CSurface* GetFaceSurface(int32_t) override { return nullptr; }
    void MarkFaceTiles(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    const CCamera& GetPanoramaCamera() const override { return m_camera; }
    const CCamera& SelectFaceCamera(int32_t face) override { return m_cube.SelectFace(face); }

private:
    CCubeCameras m_cube;
    CCamera m_camera;
};

TEST_F(SprRenderTest, WorldPiecesLieOnTheirFaceOfTheCube)
{
    CSpriteWriter writer = CSpriteWriter::World(512);
    SpriteImage image = SpriteImage::Filled(184, 40, 0);
    // Placed at (236, 236), the red columns 0 to 39 cover face pixels 236 to 275, around the
    // centre at 256. The green block covers columns 400 to 419 and rows 246 to 265. The zone is
    // 184 wide and is cut after 127 columns, so green comes from the second piece and shows
    // whether that piece is placed correctly.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 184; ++x)
            image.At(x, y) = x < 40 ? 0xFFFF0000 : x >= 164 && y >= 10 && y < 30 ? 0xFF00FF00 : 0;
    writer.AddWorldFrame({{0, 236, 236, image}});
    WriteData("Lamp.spw", writer.Build());
    Start(CPixelFormat::kX8R8G8B8, true);
    SetSprScratchSource([this](int32_t side) {
        for (auto& scratch : m_scratch)
            if (scratch->width == side)
                return SprScratchTexture{scratch.get(), &scratch->texture, side};
        return SprScratchTexture{};
    });
    CFrontPanorama panorama;
    CSpwFile file;
    ASSERT_TRUE(file.Load("Lamp.spw"));
    file.SetPanorama(&panorama);
    const uint32_t black = 0xFF000000;
    CDisplay::Clear(3, &black, 1.0f, 0);
    CDisplay::BeginScene();
    file.Draw(nullptr, 0);
    CDisplay::EndScene();
    m_device->Present();
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> shown =
        static_cast<Platform::CGLRenderDevice*>(m_device.get())->ReadPresentedPicture(&width, &height);
    // The index in the lambda below relies on rows of kWidth pixels, so another width ends the
    // test here.
    ASSERT_EQ(width, kWidth);
    const auto at = [&](int32_t x, int32_t y) { return shown[size_t(y) * kWidth + x] & 0xFFFFFF; };
    // 512 face pixels span the 200 screen pixels: the red square sits in the
    // middle, about 16 pixels wide; the green one to the right of it.
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), 0xFF0000u);
    EXPECT_EQ(at(kWidth / 2 + 5, kHeight / 2 - 5), 0xFF0000u);
    // One face pixel is 200 / 512, about 0.39, of a screen pixel. Red reaches 20 face pixels or
    // 7.8 screen pixels from the centre, so an offset of 5 is inside and 12 is outside. Green runs
    // from about 56 to 64, which holds the 59 sampled last.
    EXPECT_EQ(at(kWidth / 2 + 12, kHeight / 2), 0u);
    EXPECT_EQ(at(kWidth / 2, kHeight / 2 + 12), 0u);
    EXPECT_EQ(at(kWidth / 2 + 59, kHeight / 2), 0x00FF00u);
}

}  // namespace
