/*
 * Times building a mesh and building a collision tree from grid records, each beside a cheaper
 * floor. The records are static locals, made on first use and handed to the shared loops
 * BuildMeshes and BuildTrees by const reference, so making them falls outside the timed part.
 * Variants of a record are edited copies, which leaves the shared one unchanged for the other
 * benchmarks.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "engine3d/CollisionTree.h"
#include "engine3d/Mesh.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/SyntheticScene.h"

namespace {

// 100 x 84 quads: 16,800 triangles, 50,400 corners, with render tables.
const DbMeshRecord& PreparedGround()
{
    static const DbMeshRecord record = BuildGridMesh("Ground", 100, 84);
    return record;
}

// The same ground with per-corner normals instead of render tables.
const DbMeshRecord& RawGround()
{
    static const DbMeshRecord record = [] {
        DbMeshRecord raw = PreparedGround();
        // One normal for each index, that is, for each triangle corner. With the tables below
        // emptied, the build has to derive them from these corner normals instead of reading them.
        raw.cornerNormals.assign(raw.indices.size(), C3DVector(0, -1, 0));
        raw.cornerVertices.clear();
        raw.materialVertexCounts.clear();
        raw.vertexPositions.clear();
        raw.vertexNormals.clear();
        raw.normals.clear();
        return raw;
    }();
    return record;
}

void BuildMeshes(benchmark::State& state, const DbMeshRecord& record)
{
    CRecordingDevice device;
    // The device is local to this function, so it is attached before the first build and detached
    // again before it goes out of scope.
    CDisplay::AttachDevice(&device, 640, 480);
    for (auto _ : state) {
        CMesh mesh;
        benchmark::DoNotOptimize(mesh.Build(record, CMesh::kSceneBuild));
        // Drops the calls recorded during this turn, so the recording does not grow with the
        // number of iterations.
        device.ClearCalls();
    }
    CDisplay::AttachDevice(nullptr, 0, 0);
    state.SetItemsProcessed(state.iterations() * int64_t(record.indices.size()));
}

void BM_MeshBuildDeriving50kCorners(benchmark::State& state) { BuildMeshes(state, RawGround()); }
BENCHMARK(BM_MeshBuildDeriving50kCorners);

// The floor: the same build from precomputed render tables.
void BM_MeshBuildPrecomputed50kCorners(benchmark::State& state) { BuildMeshes(state, PreparedGround()); }
BENCHMARK(BM_MeshBuildPrecomputed50kCorners);

// 100 x 100 quads: 20,000 triangles; the skewed one crowds them towards
// the origin (x and z cubed).
const DbMeshRecord& TreeGround(bool skewed)
{
    static const DbMeshRecord flat = BuildGridMesh("Flat", 100, 100);
    static const DbMeshRecord crowded = [] {
        DbMeshRecord record = BuildGridMesh("Crowded", 100, 100);
        // Cubing pulls inner points in and keeps the sign: 500 becomes 0.125 * 1000 = 125, while
        // 1000 stays put. Heights and indices are untouched, so the triangle count equals the flat
        // grid's.
        for (C3DVector& p : record.positions)
            p = {std::pow(p.x / 1000.0f, 3.0f) * 1000.0f, p.y, std::pow(p.z / 1000.0f, 3.0f) * 1000.0f};
        return record;
    }();
    return skewed ? crowded : flat;
}

void BuildTrees(benchmark::State& state, const DbMeshRecord& record)
{
    CCollisionRoot root;
    for (auto _ : state) {
        CCollisionTree::Build(record, root, 1);
        benchmark::DoNotOptimize(root.get());
    }
    // Read after the loop from the last tree built, so the flat and the crowded ground can be
    // compared by depth as well as by time.
    state.counters["depth"] = double(CCollisionTree::Depth(root.get()));
    state.SetItemsProcessed(state.iterations() * record.faceCount);
}

void BM_CollisionTreeGround20k(benchmark::State& state) { BuildTrees(state, TreeGround(false)); }
BENCHMARK(BM_CollisionTreeGround20k);

void BM_CollisionTreeSkewed20k(benchmark::State& state) { BuildTrees(state, TreeGround(true)); }
BENCHMARK(BM_CollisionTreeSkewed20k);

// The floor: sorting the 20,000 centroids along x.
void BM_CollisionTreeCentroidSortBaseline(benchmark::State& state)
{
    const DbMeshRecord& record = TreeGround(false);
    std::vector<C3DVector> centroids;
    // Three consecutive indices make a face: f = 2 reads indices 6, 7 and 8. The centroid is the
    // mean of those corners.
    for (size_t f = 0; f < size_t(record.faceCount); ++f)
        centroids.push_back((record.positions[record.indices[3 * f]] + record.positions[record.indices[3 * f + 1]] +
                             record.positions[record.indices[3 * f + 2]]) *
                            0.33333334f);
    for (auto _ : state) {
        // A fresh copy keeps each sort starting from the same unsorted order; its cost is part of
        // the floor.
        std::vector<C3DVector> sorted = centroids;
        std::sort(sorted.begin(), sorted.end(), [](const C3DVector& a, const C3DVector& b) { return a.x < b.x; });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * record.faceCount);
}
BENCHMARK(BM_CollisionTreeCentroidSortBaseline);

}  // namespace
