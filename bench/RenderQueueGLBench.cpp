// A 5,000-triangle single-bone character drawn by the render queue in
// immediate mode through its 1024-vertex buffer, against the same mesh from
// its static buffers, on the OpenGL device (SDL's offscreen driver unless
// another video driver is chosen). Each frame is presented.
#include "engine3d/Camera.h"
#include "engine3d/Mesh.h"
#include "engine3d/RenderQueue.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/WindowFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kSide = 50;  // 50 x 50 quads: 5,000 triangles

// Opens the display and holds the same grid mesh in two forms, with the camera and queue that draw
// them. If the display cannot start, the constructor returns early with started still false. A
// benchmark must check that before calling Frame, since the meshes and the queue's vertex buffer
// are then not set up.
struct CCharacterScene {
    CCharacterScene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        try {
            CDisplay::ResetStates();
            CDisplay::Initialize(WindowSettings(320, 240));
        } catch (const Ondrel::CException&) {
            return;
        }
        started = true;
        const DbMeshRecord record = BuildGridMesh("Body", kSide, kSide);
        staticMesh.Build(record, CMesh::kSceneBuild);
        immediateMesh.Build(record, CMesh::kSceneBuild);
        // This copy gives up its static vertex buffer and has every vertex assigned to bone 0,
        // while staticMesh keeps its buffers. Both come from one record, so the geometry is equal.
        immediateMesh.vertexBuffer = CRefPtr<CVertexBuffer>();
        immediateMesh.vertexBones.assign(immediateMesh.vertices.size(), 0);
        queue.CreateVertexBuffer();
        // Looking down on the whole grid.
        camera.Node().SetPosition(CFrame::Root(), {250, -600, 250});
        // A quarter turn (-pi/2) about the x axis.
        camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({1, 0, 0}, -1.5707964f));
        camera.SetProjection(1.0f, 320, 240, 4, 3);
        camera.SetViewportRect(CViewport(0, 0, 319, 239));
        camera.SetViewportOrigin(160, 120);
        queue.SetCamera(camera);
    }
    ~CCharacterScene()
    {
        // After a failed start there is no queue buffer to release and no display to shut down.
        if (!started)
            return;
        // The queue's buffer is released first, while the display it was created on is still
        // running.
        queue.ReleaseVertexBuffer();
        CDisplay::Shutdown();
        ForgetWindowLeftovers();
    }
    void Frame(const CMesh& mesh)
    {
        CDisplay::BeginScene();
        CDisplay::PushStates(false);
        // Covers the whole grid: 50 * 50 * 2 = 5,000 triangles.
        queue.DrawEntry(mesh, 0, kSide * kSide * 2, 0, nullptr);
        CDisplay::PopStates();
        CDisplay::EndScene();
        CDisplay::Present();
    }

    bool started = false;
    CCamera camera;
    CMesh staticMesh;
    CMesh immediateMesh;
    CRenderQueue queue;
};

void BM_RenderQueueImmediateCharacter(benchmark::State& state)
{
    CCharacterScene scene;
    if (!scene.started) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    for (auto _ : state)
        scene.Frame(scene.immediateMesh);
    // Items are triangles, 5,000 a frame, in both benchmarks.
    state.SetItemsProcessed(state.iterations() * kSide * kSide * 2);
}
BENCHMARK(BM_RenderQueueImmediateCharacter)->Unit(benchmark::kMillisecond);

void BM_RenderQueueStaticCharacter(benchmark::State& state)
{
    CCharacterScene scene;
    if (!scene.started) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    for (auto _ : state)
        scene.Frame(scene.staticMesh);
    state.SetItemsProcessed(state.iterations() * kSide * kSide * 2);
}
BENCHMARK(BM_RenderQueueStaticCharacter)->Unit(benchmark::kMillisecond);

}  // namespace
