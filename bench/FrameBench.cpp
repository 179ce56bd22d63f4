/*
 * Times the update of a tree of 10,000 nodes, four children to a parent, done in two ways: as
 * CFrame objects built on their parents, and as flat arrays of 4x4 matrices. Below the top node
 * both use the same local positions and rotations. In each pass the top node moves, then all nodes
 * are read or rebuilt. Both ways rely on a parent having a lower index than its children.
 */
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "engine3d/Matrix4.h"
#include "framework/Frame.h"

namespace {

constexpr int kNodes = 10000;
constexpr int kFanOut = 4;

// Nodes 1 to 4 get parent 0 and nodes 5 to 8 get parent 1. Node 0 has no parent, so both loops
// start at 1.
int ParentIndex(int i) { return (i - 1) / kFanOut; }

C3DVector LocalPosition(int i) { return {static_cast<float>(i % 7), 1.0f, static_cast<float>(i % 3)}; }
CQuaternion LocalRotation(int i) { return CQuaternion::FromAxisAngle({0, 1, 0}, 0.001f * static_cast<float>(i)); }

// Moving the top of a tree invalidates all of it; reading every node in
// creation order then composes each one once.
void BM_FrameTreeMoveRootThenReadAll(benchmark::State& state)
{
    // A deque keeps its elements in place as it grows, so the parents handed to later nodes do not
    // move.
    std::deque<CFrame> nodes;
    nodes.emplace_back();
    for (int i = 1; i < kNodes; ++i)
        nodes.emplace_back(nodes[ParentIndex(i)], LocalPosition(i), LocalRotation(i), 1.0f);
    float step = 0.0f;
    for (auto _ : state) {
        nodes.front().SetPosition(CFrame::Root(), {step, 0, 0});
        step += 1.0f;
        for (const CFrame& node : nodes)
            benchmark::DoNotOptimize(node.WorldPosition());
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FrameTreeMoveRootThenReadAll);

// The same tree as 4x4 world matrices: one product per node.
void BM_Matrix4TreeProducts(benchmark::State& state)
{
    std::vector<CMatrix4> local(kNodes), world(kNodes);
    for (int i = 0; i < kNodes; ++i)
        local[i].SetRotationTranslationScale(CMatrix3::FromQuaternion(LocalRotation(i)), LocalPosition(i), 1.0f);
    float step = 0.0f;
    for (auto _ : state) {
        local[0].SetTranslation({step, 0, 0});
        step += 1.0f;
        world[0] = local[0];
        // Ascending order means the parent's world matrix already belongs to this pass when a
        // child multiplies by it.
        for (int i = 1; i < kNodes; ++i)
            world[i] = local[i] * world[ParentIndex(i)];
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_Matrix4TreeProducts);

}  // namespace
