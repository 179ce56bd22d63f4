/*
 * Times one camera's visibility test over a fixed field of 1000 nodes. The camera and the nodes
 * are set up before the loop, so an iteration costs 1000 box classifications and a count, and the
 * item rate reads as boxes per second.
 */
#include <benchmark/benchmark.h>

#include <deque>

#include "engine3d/Camera.h"

namespace {

constexpr int kObjects = 1000;

// What a frame asks of its camera for every object: a box test through the
// object's node.
void BM_CameraClassifyNodeBoxes(benchmark::State& state)
{
    CCamera camera;
    camera.SetViewportRect(CViewport(0, 0, 639, 479));
    camera.SetViewportOrigin(320, 240);
    camera.Node().SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f));
    // A deque grows without moving its elements, so each frame keeps its address.
    std::deque<CFrame> nodes;
    for (int i = 0; i < kObjects; ++i) {
        const float f = static_cast<float>(i);
        nodes.emplace_back(CFrame::Root(), C3DVector(f * 0.37f - 180, f * 0.11f - 50, f * 0.5f - 100),
                           CQuaternion::FromAxisAngle({1, 1, 0}, f * 0.01f), 1.0f);
    }
    COrientedBox box;
    box.halfExtent[0] = box.halfExtent[1] = box.halfExtent[2] = 2;
    // Half the box's diagonal, sqrt(3 * 2 * 2); it has to follow any change of the half extents.
    box.radius = 3.4641016f;
    for (auto _ : state) {
        uint32_t visible = 0;
        for (const CFrame& node : nodes)
            visible += camera.ClassifyNodeBox(node, box) != CCamera::kOutside;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CameraClassifyNodeBoxes);

}  // namespace
