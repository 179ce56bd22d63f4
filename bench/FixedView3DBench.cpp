#include <benchmark/benchmark.h>

#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/FixedView3DItem.h"

#include <numbers>
#include <string>

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

// A camera 500 units above the model's middle, looking down.
DbCameraRecord CameraAbove(const std::string& name, const C3DVector& middle)
{
    DbCameraRecord camera;
    camera.name = name;
    camera.position = middle + C3DVector(0, -500, 0);
    camera.rotation = CQuaternion::FromAxisAngle({1, 0, 0}, -kQuarterTurn);
    camera.fieldOfView = 1.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 5000.0f;
    return camera;
}

// objects "#" grids of 2 x columns x rows triangles (cell 10) side by side in
// rows of 20, and a "#Ground" of groundColumns x groundRows cells under them.
std::vector<uint8_t> ViewModel(int objects, int columns, int rows, int groundColumns, int groundRows)
{
    CSceneDatabase db;
    for (int i = 0; i < objects; ++i) {
        const std::string name = "#Block" + std::to_string(i);
        db.meshes[name] = BuildGridMesh(name, columns, rows);
        const C3DVector at(float(i % 20) * float(columns) * 10.0f, -1.0f, float(i / 20) * float(rows) * 10.0f);
        db.hierarchy[name] = BuildNode(name, "", at, name);
    }
    if (groundColumns > 0) {
        db.meshes["#Ground"] = BuildGridMesh("#Ground", groundColumns, groundRows);
        db.hierarchy["#Ground"] = BuildNode("#Ground", "", {}, "#Ground");
    }
    const float width = 20.0f * float(columns) * 10.0f;
    db.cameras["View"] = CameraAbove("View", {width * 0.5f, 0, width * 0.25f});
    return db.SaveToBytes();
}

// A screen-sized camera like the view's, for picking without a core.
CCamera ScreenCamera(const CFixedView3DItem& view)
{
    CCamera camera;
    camera.SetViewportOrigin(512, 384);
    camera.SetViewportRect(CViewport(0, 0, 1023, 767));
    camera.SetProjection(1.3264502f, 1024, 768, 1024, 768);
    CCamera::FromDbCamera(view.scene.database.cameras.at("View"), camera);
    return camera;
}

// 100,000 collision triangles in 200 objects: the view's pick at a pixel
// (unprojection, both ends into the world, the pick) ...
// The view over 200 objects of 500 triangles each and its camera.
struct PickedView {
    CMemoryLoader loader;
    CFixedView3DItem view;
    CCamera camera;

    PickedView()
    {
        loader.Add("View.db", ViewModel(200, 25, 10, 0, 0));
        view.LoadScene("View.db", &loader);
        camera = ScreenCamera(view);
    }
};

void BM_FixedViewPickAtPixel(benchmark::State& state)
{
    PickedView picked;
    for (auto _ : state)
        benchmark::DoNotOptimize(picked.view.PickAt(picked.camera, 530.0f, 400.0f));
}
BENCHMARK(BM_FixedViewPickAtPixel);

// ... against the scene's pick alone along the same segment.
void BM_FixedViewScenePickAlone(benchmark::State& state)
{
    PickedView picked;
    const CCamera& camera = picked.camera;
    const CFixedView3DItem& view = picked.view;
    const C3DVector nearPoint = camera.Node().ToWorld(camera.Unproject({530.0f, 400.0f, 1.0f}));
    const C3DVector farPoint = camera.Node().ToWorld(camera.Unproject({530.0f, 400.0f, 1.0f / 5000.0f}));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.scene.Pick(nearPoint, farPoint, 1e-4f));
}
BENCHMARK(BM_FixedViewScenePickAlone);

// Loading a view of 500 objects over a 20,000-triangle ground ...
void BM_FixedViewLoad(benchmark::State& state)
{
    CMemoryLoader loader;
    loader.Add("View.db", ViewModel(499, 1, 1, 100, 100));
    for (auto _ : state) {
        CFixedView3DItem view;
        view.LoadScene("View.db", &loader);
        benchmark::DoNotOptimize(view.grounds.size());
    }
}
BENCHMARK(BM_FixedViewLoad)->Unit(benchmark::kMillisecond);

// ... against reading the same file into a scene.
void BM_FixedViewSceneLoadAlone(benchmark::State& state)
{
    CMemoryLoader loader;
    loader.Add("View.db", ViewModel(499, 1, 1, 100, 100));
    for (auto _ : state) {
        C3DScene scene;
        scene.Load("View.db", &loader);
        benchmark::DoNotOptimize(scene.mainGroup.objects.size());
    }
}
BENCHMARK(BM_FixedViewSceneLoadAlone)->Unit(benchmark::kMillisecond);

}  // namespace
