#include <benchmark/benchmark.h>

#include "engine3d/NavPath.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/3DItem.h"

namespace {

constexpr int kBones = 60;
constexpr float kStep = 2.0f;

// A 60-bone character with a looping walk, on a path of 20 points zigzagging
// 1,000 units along x.
struct WalkingCharacter {
    CRecordingDevice device;
    CMemoryLoader loader;
    C3DItem item{"Hero"};
    CNavPath path;

    WalkingCharacter()
    {
        CDisplay::AttachDevice(&device, 64, 64);
        loader.Add("Hero.db", BuildChainCharacter(kBones).SaveToBytes());
        loader.Add("walk.db", BuildChainAnimation(kBones, 30, 10.0f, 0.2f, 5.0f, 1).SaveToBytes());
        loader.Add("Hero.au2", WriteStateFile({{"Walk", "walk.db", {}, {{"default", "Walk"}}}}));
        item.Create("Hero", "Hero.db", &loader);
        for (int i = 0; i < 20; ++i)
            path.points.push_back({float(i) * 50.0f, 0.0f, i % 2 ? 20.0f : 0.0f});
        Restart();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
    void Restart()
    {
        item.SetPosition(path.points.front(), false);
        item.SetPath(path);
    }
};

// What a walk script does each frame: the next point along the path, a turn
// towards it, a move there.
void BM_3DItemScriptedWalkStep(benchmark::State& state)
{
    WalkingCharacter hero;
    for (auto _ : state) {
        if (hero.item.ComputePathNextPosition(kStep))
            hero.Restart();
        const C3DVector next = hero.item.GetPathNextPosition();
        hero.item.SteerTowards(next, 0.3f);
        hero.item.SetPosition(next, false);
        benchmark::DoNotOptimize(hero.item.GetModel().skinGroup.objects.back().frame.WorldPosition());
    }
}
BENCHMARK(BM_3DItemScriptedWalkStep);

// The floor: the skeleton's world transforms brought up to date once.
void BM_3DItemSkeletonWorldUpdate(benchmark::State& state)
{
    WalkingCharacter hero;
    CFrame& root = hero.item.GetModel().skinGroup.root;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 1000.0f ? 0.0f : x + kStep;
        root.SetPosition(CFrame::Root(), {x, 0.0f, 0.0f});
        for (const C3DObject& bone : hero.item.GetModel().skinGroup.objects)
            benchmark::DoNotOptimize(bone.frame.WorldPosition());
    }
}
BENCHMARK(BM_3DItemSkeletonWorldUpdate);

}  // namespace
