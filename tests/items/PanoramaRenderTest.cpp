// The cube drawn on the OpenGL device: looking along each face's axis shows
// that face's picture the right way up.
#include "engine3d/Camera.h"
#include "files/FileManager.h"
#include "framework/Display.h"
#include "items/CubeCameras.h"
#include "items/PanoramaFaces.h"
#include "platform/GLDevice.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

constexpr int32_t kWidth = 128;
constexpr int32_t kHeight = 96;

// Compares red, green and blue; the shifts stop at 16, so alpha plays no part. A channel may be up
// to 40 off: 0xD8 passes for 0xFF (39 apart), 0xD6 does not (41 apart).
bool Near(uint32_t argb, uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 40)
            return false;
    return true;
}

TEST(PanoramaRender, SixFacesSeenFromSixDirections)
{
    // Declared before the device, so that the device is destroyed first, while its window still
    // exists.
    CGLTestWindow window(kWidth, kHeight);
    ASSERT_NE(window.Handle(), nullptr);
    D3DPRESENT_PARAMETERS parameters;
    parameters.backBufferWidth = kWidth;
    parameters.backBufferHeight = kHeight;
    std::unique_ptr<CRenderDevice> device;
    ASSERT_EQ(Platform::CreateRenderDevice(window.Handle(), parameters, &device), D3D_OK);
    auto* gl = static_cast<Platform::CGLRenderDevice*>(device.get());
    CDisplay::ResetStates();
    CDisplay::AttachDevice(device.get(), kWidth, kHeight);
    {
        // The inner scope ends the life of the faces and the file manager before the display lets
        // go of the device.
        CTemporaryFolder root;
        const auto jp6 = WriteJP6(0x20001, 64, 64, MarkedCubeFaces(64));
        root.Write("CMN/CMN/pano.jp6", std::string(jp6.begin(), jp6.end()));
        CFileManager files;
        files.SetRootPath(root.Path().c_str());
        files.SetDeveloperMode(true);
        CPanoramaFaces faces;
        ASSERT_TRUE(faces.Load(files, "pano.jp6", {true, CPixelFormat::kX8R8G8B8}, nullptr));
        CCamera camera;
        camera.SetViewportOrigin(kWidth / 2.0f, kHeight / 2.0f);
        camera.SetViewportRect(CViewport(0, 0, kWidth - 1, kHeight - 1));
        camera.SetProjection(76 * std::numbers::pi_v<float> / 180, kWidth, kHeight, kWidth, kHeight);
        for (int32_t face = 0; face < 6; ++face) {
            camera.Node().SetRotation(CFrame::Root(), CCubeCameras::FaceRotation(face));
            // Black is also what the up-left sample expects, so it is the two coloured samples
            // that prove a face was drawn at all.
            const uint32_t black = 0xFF000000;
            CDisplay::Clear(3, &black, 1.0f, 0);
            CDisplay::BeginScene();
            faces.Draw(camera);
            CDisplay::EndScene();
            int32_t width = 0, height = 0;
            device->Present();
            const std::vector<uint32_t> shown = gl->ReadPresentedPicture(&width, &height);
            ASSERT_EQ(width, kWidth);
            // The samples lie 12 pixels off the centre (64, 48). Up-left is row 36, column 52, so
            // index 36 * 128 + 52 = 4660. A dark up-left next to a coloured up-right and
            // down-right fixes the orientation: a mirrored or turned picture would carry the dark
            // mark into another quadrant.
            const uint32_t upLeft = shown[size_t(kHeight / 2 - 12) * kWidth + kWidth / 2 - 12];
            const uint32_t downRight = shown[size_t(kHeight / 2 + 12) * kWidth + kWidth / 2 + 12];
            const uint32_t upRight = shown[size_t(kHeight / 2 - 12) * kWidth + kWidth / 2 + 12];
            EXPECT_TRUE(Near(upLeft, 0)) << face << " " << std::hex << upLeft;
            EXPECT_TRUE(Near(downRight, kJP6FaceColours[face])) << face << " " << std::hex << downRight;
            EXPECT_TRUE(Near(upRight, kJP6FaceColours[face])) << face << " " << std::hex << upRight;
        }
        // Unbinds the texture while the faces are still alive, so that the display does not keep a
        // pointer to something the end of this scope destroys.
        CDisplay::SetTexture(0, nullptr);
        CDisplay::ApplyStates();
    }
    CDisplay::AttachDevice(nullptr, 0, 0);
}

}  // namespace
