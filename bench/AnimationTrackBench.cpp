/*
 * Times the posing of 600 bones from keyed tracks, followed by reading their world positions,
 * against the bare interpolation arithmetic. The characters share one set of 60 tracks but have
 * frames of their own. Both benchmarks count a bone as one item, so the difference in rate shows
 * what key lookup and frame updates cost.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine3d/AnimationTrack.h"
#include "framework/Frame.h"

namespace {

constexpr int kCharacters = 10;
constexpr int kBones = 60;
constexpr int kKeys = 300;

CAnimationTrack BoneTrack(int bone)
{
    CAnimationTrack track;
    for (int k = 0; k < kKeys; ++k) {
        const float angle = 0.01f * float(k + bone);
        // Sine and cosine of one angle keep the quaternion at unit length. The bone number shifts
        // the phase: bone 5 at key 10 has angle 0.15.
        track.rotationKeys.push_back({float(k), CQuaternion(0, std::sin(angle), 0, std::cos(angle))});
        track.positionKeys.push_back({float(k), C3DVector(float(bone), 0.1f * float(k), 0)});
    }
    return track;
}

// Ten characters, each a chain of 60 bones with a 300-key track a bone:
// every bone posed, then its world transform brought up to date.
void BM_AnimationTrackPoseCharacters(benchmark::State& state)
{
    std::vector<CAnimationTrack> tracks;
    for (int b = 0; b < kBones; ++b)
        tracks.push_back(BoneTrack(b));
    // A deque leaves its elements in place when it grows at the end, so a frame used as parent
    // stays valid; a growing vector would move it.
    std::deque<CFrame> nodes;
    for (int c = 0; c < kCharacters; ++c)
        for (int b = 0; b < kBones; ++b)
            nodes.emplace_back(b == 0 ? CFrame::Root() : nodes.back(), C3DVector(), CQuaternion(), 1.0f);
    float time = 0.0f;
    for (auto _ : state) {
        // Keys end at 299 and time wraps only after passing 300, so a few steps also fall beyond
        // the last key.
        time = time > float(kKeys) ? 0.0f : time + 0.37f;
        // Node 130 is bone 10 of character 2 and takes track 130 % 60 = 10.
        for (size_t n = 0; n < nodes.size(); ++n)
            CAnimationTrack::Evaluate(tracks[n % kBones], time, nodes[n], kTrackRotation | kTrackPosition);
        for (const CFrame& node : nodes)
            benchmark::DoNotOptimize(node.WorldPosition());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * kBones);
}
BENCHMARK(BM_AnimationTrackPoseCharacters);

// The floor: as many slerps and vector lerps in a plain loop.
void BM_AnimationTrackSlerpLerpBaseline(benchmark::State& state)
{
    const CQuaternion a(0, 0.1f, 0, 0.995f), b(0, 0.2f, 0, 0.98f);
    const C3DVector p(1, 2, 3), q(4, 5, 6);
    float u = 0.0f;
    for (auto _ : state) {
        u = u > 1.0f ? 0.0f : u + 0.0137f;
        for (int n = 0; n < kCharacters * kBones; ++n) {
            benchmark::DoNotOptimize(CQuaternion::Slerp(a, b, u));
            benchmark::DoNotOptimize(p + (q - p) * u);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * kBones);
}
BENCHMARK(BM_AnimationTrackSlerpLerpBaseline);

}  // namespace
