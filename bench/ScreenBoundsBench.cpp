#include <benchmark/benchmark.h>

#include "engine3d/Camera.h"
#include "items/CubeCameras.h"

namespace {

struct ViewCamera : CCamera {
    ViewCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
        SetProjection(1.2f, 640, 480, 4, 3);
        Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0.2f, 1, 0.1f}, 0.7f));
    }
};

// What the panorama asks each frame: the part of each cube face the view shows.
void BM_CubeFaceScreenRects(benchmark::State& state)
{
    CCubeCameras cube(512);
    const ViewCamera view;
    for (auto _ : state)
        for (int face = 0; face < CCubeCameras::kFaceCount; ++face)
            benchmark::DoNotOptimize(CCamera::ScreenRectOf(cube.SelectFace(face), view));
    state.SetItemsProcessed(state.iterations() * CCubeCameras::kFaceCount);
}
BENCHMARK(BM_CubeFaceScreenRects);

// The yardstick: 48 screen projections (eight per face).
void BM_FortyEightProjections(benchmark::State& state)
{
    const ViewCamera view;
    for (auto _ : state)
        for (int i = 0; i < 48; ++i)
            benchmark::DoNotOptimize(view.ProjectToScreen({float(i) - 24.0f, 3.0f, 100.0f + float(i)}));
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_FortyEightProjections);

}  // namespace
