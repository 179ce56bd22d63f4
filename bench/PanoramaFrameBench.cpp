// Frames per second looking around a panorama of six 512 faces at 1024x768
// through the display and the OpenGL device, against presenting an empty
// frame. Runs on SDL's offscreen driver unless another video driver is chosen.
#include "engine3d/Camera.h"
#include "files/FileManager.h"
#include "framework/Display.h"
#include "items/PanoramaFaces.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WindowFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr uint32_t kBlack = 0xFF000000;

bool StartDisplay()
{
    // The final 0 leaves an SDL_VIDEODRIVER already in the environment alone, which is how another
    // driver is chosen. It has to be set before CDisplay::Initialize brings up the video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CDisplaySettings settings = WindowSettings(kWidth, kHeight);
    // With vertical sync on, Present would wait for the screen's refresh and the result would show
    // the refresh rate, not the cost of the frame.
    settings.verticalSync = 0;
    CDisplay::ResetStates();
    CDisplay::Initialize(settings);
    return CDisplay::GetRenderDevice() != nullptr;
}

void StopDisplay()
{
    CDisplay::Shutdown();
    ForgetWindowLeftovers();
}

void BM_PanoramaFrame(benchmark::State& state)
{
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    {
        // This inner block ends the lives of the faces, the file manager and the folder before
        // StopDisplay runs, so the faces are destroyed while the device still exists.
        CTemporaryFolder root;
        const auto jp6 = WriteJP6(0x20001, 512, 512, MarkedCubeFaces(512));
        root.Write("CMN/CMN/pano.jp6", std::string(jp6.begin(), jp6.end()));
        CFileManager files;
        files.SetRootPath(root.Path().c_str());
        files.SetDeveloperMode(true);
        CPanoramaFaces faces;
        faces.Load(files, "pano.jp6", {true, CPixelFormat::kX8R8G8B8}, nullptr);
        CCamera camera;
        camera.SetViewportOrigin(kWidth / 2.0f, kHeight / 2.0f);
        camera.SetViewportRect(CViewport(0, 0, kWidth - 1, kHeight - 1));
        camera.SetProjection(76 * std::numbers::pi_v<float> / 180, kWidth, kHeight, kWidth, kHeight);
        float yaw = 0;
        for (auto _ : state) {
            // A hundredth of a radian a frame makes a full turn in about 628 frames, so a long
            // enough run averages views over different faces.
            yaw += 0.01f;
            camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle(C3DVector(0, 1, 0), yaw));
            CDisplay::Clear(3, &kBlack, 1.0f, 0);
            CDisplay::BeginScene();
            faces.Draw(camera);
            CDisplay::EndScene();
            CDisplay::Present();
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        // Stage 0 is cleared and the change applied before faces leaves the block, so the display
        // does not go on holding a texture whose owner is gone.
        CDisplay::SetTexture(0, nullptr);
        CDisplay::ApplyStates();
    }
    StopDisplay();
}
BENCHMARK(BM_PanoramaFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyFrame(benchmark::State& state)
{
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    // The same clear, scene and present calls as in BM_PanoramaFrame, so the difference between
    // the two is the cost of turning the camera and drawing the faces.
    for (auto _ : state) {
        CDisplay::Clear(3, &kBlack, 1.0f, 0);
        CDisplay::BeginScene();
        CDisplay::EndScene();
        CDisplay::Present();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    StopDisplay();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
