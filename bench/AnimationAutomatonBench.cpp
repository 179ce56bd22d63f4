#include <benchmark/benchmark.h>

#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/AnimationAutomataState.h"

namespace {

constexpr int kBones = 60;
constexpr int32_t kFrames = 300;
constexpr float kStep = 0.37f;

// A character of 60 bones in a chain with a walk of 300 frames (a key a
// frame) that loops on itself through its automaton.
struct Character {
    CRecordingDevice device;
    CMemoryLoader loader;
    C3DScene model;
    CAnimationAutomaton automaton;
    CAnimationAutomataState runner;

    Character()
    {
        CDisplay::AttachDevice(&device, 64, 64);
        loader.Add("Hero.db", BuildChainCharacter(kBones).SaveToBytes());
        loader.Add("walk.db", BuildChainAnimation(kBones, kFrames, 10.0f, 0.2f, 5.0f, 1).SaveToBytes());
        loader.Add("Hero.au2", WriteStateFile({{"Walk", "walk.db", {}, {{"default", "Walk"}}}}));
        model.Load("Hero.db", &loader);
        model.loader = nullptr;
        LoadAnimationAutomaton(automaton, "Hero.au2", &loader, false);
        runner.Init(automaton, model.mainGroup, model.skinGroup);
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
};

// One update of the runner: end test and the pose of every bone.
void BM_AutomatonUpdate60Bones(benchmark::State& state)
{
    Character character;
    for (auto _ : state) {
        character.runner.SetTime(character.runner.GetTime() + kStep);
        character.runner.Update(1.0f, 31);
        benchmark::DoNotOptimize(character.model.skinGroup.objects.back().frame.LocalPosition());
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_AutomatonUpdate60Bones);

// The floor: the same 60 tracks evaluated straight into the same bones.
void BM_AutomatonTracksOnly60Bones(benchmark::State& state)
{
    Character character;
    const CAnimationAutomaton::TrackList& tracks = character.automaton.skinTrackLists.at("Walk");
    auto& bones = character.model.skinGroup.objects;
    float time = 0.0f;
    for (auto _ : state) {
        time = time + kStep > float(kFrames) ? 0.0f : time + kStep;
        for (size_t b = 0; b < tracks.size(); ++b)
            CAnimationTrack::Evaluate(*tracks[b], time, bones[b].frame, 0x0F);
        benchmark::DoNotOptimize(bones.back().frame.LocalPosition());
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_AutomatonTracksOnly60Bones);

}  // namespace
