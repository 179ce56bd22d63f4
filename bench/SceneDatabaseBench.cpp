/*
 * Times loading a large scene database from memory, against a memcpy of the same bytes. LargeFile
 * builds the database in code and saves it to bytes once. Both benchmarks fetch those bytes before
 * their loops, so neither building nor saving is timed, and no disk is read.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "engine3d/SceneDatabase.h"
#include "tests/support/SyntheticScene.h"

namespace {

constexpr int kBones = 40;
constexpr int kAnimations = 20;
constexpr int kSamplesPerAnimation = 200;

// A 60,000-triangle skinned ground, a 40-bone skeleton and 20 sampled
// animations, as a version-18 file.
const std::vector<uint8_t>& LargeFile()
{
    static const std::vector<uint8_t> file = [] {
        CSceneDatabase db;
        // 150 x 200 quads of two triangles each make the 60,000.
        DbMeshRecord mesh = BuildGridMesh("Ground", 150, 200);
        for (int b = 0; b < kBones; ++b)
            mesh.skinBoneNames.push_back("Bone" + std::to_string(b));
        for (size_t v = 0; v < mesh.positions.size(); ++v) {
            DbSkinInfluence influence;
            for (int k = 0; k < 4; ++k) {
                // Four neighbouring bones, wrapping at the end: vertex 38 gets 38, 39, 0 and 1.
                // The weights of 0.25 add up to 1.
                influence.bones[k] = int32_t((v + size_t(k)) % kBones);
                influence.weights[k] = 0.25f;
            }
            mesh.skinInfluences.push_back(influence);
        }
        db.meshes["Ground"] = mesh;
        for (int b = 0; b < kBones; ++b) {
            const std::string name = "Bone" + std::to_string(b);
            // Each bone's parent is the one before it, so the skeleton is a single chain 40 deep,
            // with Bone0 as its root.
            DbNodeRecord node = BuildNode(name, b == 0 ? "" : "Bone" + std::to_string(b - 1), {1, 0, 0});
            node.type = 1;
            db.hierarchy[name] = node;
        }
        for (int a = 0; a < kAnimations; ++a) {
            DbAnimationRecord animation;
            animation.name = "Anim" + std::to_string(a);
            animation.frameCount = kSamplesPerAnimation;
            for (int32_t f = 0; f < kSamplesPerAnimation; ++f) {
                const float angle = float(f) * 0.01f;
                // Sine and cosine of one angle keep the quaternion at unit length. It turns by
                // twice that angle about y: sample 100 has angle 1.0 and turns 2 radians.
                animation.rotationSamples.push_back({f, CQuaternion(0, std::sin(angle), 0, std::cos(angle))});
                animation.positionSamples.push_back({f, C3DVector(float(f), 0, 0)});
            }
            animation.events = {{0, "Start"}, {kSamplesPerAnimation - 1, "End"}};
            db.animations[animation.name] = animation;
        }
        return db.SaveToBytes();
    }();
    return file;
}

void BM_SceneDatabaseRead60kTriangles(benchmark::State& state)
{
    const std::vector<uint8_t>& file = LargeFile();
    for (auto _ : state) {
        // A new database each time means every load starts empty. Destroying it is part of the
        // measured time.
        CSceneDatabase db;
        db.LoadFromBytes(file);
        benchmark::DoNotOptimize(db.meshes.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_SceneDatabaseRead60kTriangles);

// The floor: copying the file's bytes once.
void BM_SceneDatabaseMemcpyBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& file = LargeFile();
    for (auto _ : state) {
        // Allocating and zeroing the vector is timed along with the copy.
        std::vector<uint8_t> copy(file.size());
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_SceneDatabaseMemcpyBaseline);

}  // namespace
