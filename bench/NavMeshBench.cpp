/*
 * Times setting the ground of a navigation mesh and querying it, each beside a reference. Ground
 * makes the grids for all four benchmarks. The two query benchmarks go through TimeQueries, which
 * sets the ground once, outside the timing, and then clocks each query by itself, so that a slow
 * one shows up in the worst value instead of vanishing in a mean.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "engine3d/NavMesh.h"
#include "tests/support/GridGround.h"

namespace {

// A square grid with about the given number of triangles, gently rolling.
GridGround Ground(int triangles)
{
    // Two triangles to a cell: 5000 gives a side of 50 exactly, but 1000 gives 22.36, cut to 22,
    // so 968 triangles. The triangles counter reports what the mesh really holds.
    const int side = int(std::sqrt(float(triangles) / 2.0f));
    return GridGround::Make(side, side, 1.0f, [](float x, float z) { return 0.3f * std::sin(x * 0.4f + z * 0.3f); });
}

void BM_NavMeshSetGround(benchmark::State& state)
{
    const GridGround ground = Ground(int(state.range(0)));
    CNavMesh mesh;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh.SetGround(ground.vertices, ground.indices));
    state.counters["triangles"] = double(mesh.TriangleCount());
}
BENCHMARK(BM_NavMeshSetGround)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The reference: every pair of triangles tested.
void BM_NavMeshSetGroundByPairs(benchmark::State& state)
{
    const GridGround ground = Ground(int(state.range(0)));
    CNavMesh mesh;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh.SetGroundByPairs(ground.vertices, ground.indices));
    state.counters["triangles"] = double(mesh.TriangleCount());
}
BENCHMARK(BM_NavMeshSetGroundByPairs)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
// Testing pairs grows with the square of the count, about 200 million pairs for 20,000 triangles,
// so this size is run just once.
BENCHMARK(BM_NavMeshSetGroundByPairs)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<std::pair<C3DVector, C3DVector>> Queries(float extent)
{
    // The fixed seed gives the path and the locate benchmark the same 100 pairs. Braced lists are
    // evaluated left to right, so the order of the draws is fixed too.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(0.0f, extent);
    std::vector<std::pair<C3DVector, C3DVector>> queries(100);
    for (auto& q : queries)
        q = {{coordinate(random), 0, coordinate(random)}, {coordinate(random), 0, coordinate(random)}};
    return queries;
}

// Times each of the 100 queries on a 5,000-triangle ground: the median and
// the worst.
template <typename Query>
void TimeQueries(benchmark::State& state, Query query)
{
    const GridGround ground = Ground(5000);
    CNavMesh mesh;
    mesh.SetGround(ground.vertices, ground.indices);
    // The last vertex's x serves as the extent for both axes, which relies on the grid being
    // square and starting at the origin.
    const auto queries = Queries(ground.vertices.back().x);
    std::vector<double> times;
    for (auto _ : state) {
        // Cleared on each turn, so the counters below describe the last turn only: 100 times, of
        // which the median is taken at index 50 after sorting.
        times.clear();
        for (const auto& [start, goal] : queries) {
            const auto before = std::chrono::steady_clock::now();
            query(mesh, start, goal);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
}

void BM_NavMeshFindPath(benchmark::State& state)
{
    TimeQueries(state, [](CNavMesh& mesh, const C3DVector& start, const C3DVector& goal) {
        benchmark::DoNotOptimize(mesh.FindPath(start, goal));
    });
}
BENCHMARK(BM_NavMeshFindPath)->Unit(benchmark::kMillisecond);

// The yardstick: the two point locations of each query alone.
void BM_NavMeshTwoLocates(benchmark::State& state)
{
    TimeQueries(state, [](CNavMesh& mesh, const C3DVector& start, const C3DVector& goal) {
        benchmark::DoNotOptimize(mesh.LocatePoint(start));
        benchmark::DoNotOptimize(mesh.LocatePoint(goal));
    });
}
BENCHMARK(BM_NavMeshTwoLocates)->Unit(benchmark::kMillisecond);

}  // namespace
