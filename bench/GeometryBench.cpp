/*
 * Times three geometry tests, segment against triangle, segment against box and point against
 * triangle, over one shared set of 100,000 random cases. Each test has a partner that computes
 * only the vector products such a test is built on, without its branches or divisions, as a
 * yardstick for the arithmetic alone. Results are summed and handed to DoNotOptimize, since the
 * compiler could otherwise drop the work.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine3d/Geometry.h"

namespace {

constexpr int kCases = 100000;

// A segment p0 to p1 and a triangle v0, v1, v2. The box tests read only the segment, and the
// distance tests take p0 as their point.
struct SegmentCase {
    C3DVector p0, p1, v0, v1, v2;
};

const std::vector<SegmentCase>& Cases()
{
    // Built on the first call and kept, so the benchmarks share the same cases and later calls
    // cost no generation.
    static const std::vector<SegmentCase> cases = [] {
        // The fixed seed repeats the same cases from run to run. Another compiler may still give
        // different ones, as the order in which the three arguments of point are drawn is left to
        // it.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
        const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
        std::vector<SegmentCase> all(kCases);
        for (SegmentCase& c : all)
            c = {point(), point(), point(), point(), point()};
        return all;
    }();
    return cases;
}

void BM_SegmentTriangle(benchmark::State& state)
{
    const auto& cases = Cases();
    for (auto _ : state) {
        uint32_t hits = 0;
        for (const SegmentCase& c : cases)
            hits += CGeometry::SegmentTriangle(c.p0, c.p1, c.v0, c.v1, c.v2, 3).flags;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_SegmentTriangle);

// The same cases through only the products the triangle test makes.
void BM_SegmentTriangleProductsOnly(benchmark::State& state)
{
    const auto& cases = Cases();
    for (auto _ : state) {
        float sum = 0;
        for (const SegmentCase& c : cases) {
            // Two edges, the segment's direction and the offset from v0 to p0. The four dot
            // products below are the determinant and the undivided u, v and distance along the
            // segment.
            const C3DVector e1 = c.v1 - c.v0, e2 = c.v2 - c.v0, d = c.p1 - c.p0, tau = c.p0 - c.v0;
            const C3DVector p = C3DVector::Cross(d, e2), q = C3DVector::Cross(tau, e1);
            sum += C3DVector::Dot(e1, p) + C3DVector::Dot(tau, p) + C3DVector::Dot(q, d) + C3DVector::Dot(e2, q);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_SegmentTriangleProductsOnly);

void BM_SegmentHitsAxisBox(benchmark::State& state)
{
    const auto& cases = Cases();
    // The box takes up 2 of the 8 units on each axis, so about one end point in 64 lies inside it.
    const CAxisBox box{{-1, -1, -1}, {1, 1, 1}};
    for (auto _ : state) {
        int hits = 0;
        for (const SegmentCase& c : cases)
            hits += CGeometry::SegmentHitsAxisBox(c.p0, c.p1, box);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_SegmentHitsAxisBox);

void BM_SegmentAxisBoxProductsOnly(benchmark::State& state)
{
    const auto& cases = Cases();
    const C3DVector lo(-1, -1, -1), hi(1, 1, 1);
    for (auto _ : state) {
        float sum = 0;
        for (const SegmentCase& c : cases) {
            // Both vectors are kept at double size, which saves the halving: for p0 = (1,0,0) and
            // p1 = (3,0,0), m is (4,0,0) and d is (2,0,0), against a centre offset of 2 and a
            // half-length of 1.
            const C3DVector d = c.p1 - c.p0, m = (c.p0 + c.p1) - (lo + hi);
            sum += C3DVector::Cross(m, d).LengthSquared() + C3DVector::Dot(m, d);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_SegmentAxisBoxProductsOnly);

void BM_TriangleDistanceSq(benchmark::State& state)
{
    const auto& cases = Cases();
    for (auto _ : state) {
        float sum = 0;
        for (const SegmentCase& c : cases) {
            // Outputs of the call that are not used here; only the returned value enters the sum.
            float s, t;
            sum += CGeometry::TriangleDistanceSq(c.p0, {c.v0, c.v1 - c.v0, c.v2 - c.v0}, s, t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_TriangleDistanceSq);

void BM_TriangleDistanceProductsOnly(benchmark::State& state)
{
    const auto& cases = Cases();
    for (auto _ : state) {
        float sum = 0;
        for (const SegmentCase& c : cases) {
            // The six products are the coefficients of the squared distance from p0 to a point v0
            // + s * e0 + t * e1 of the triangle's plane.
            const C3DVector e0 = c.v1 - c.v0, e1 = c.v2 - c.v0, d = c.v0 - c.p0;
            sum += C3DVector::Dot(e0, e0) + C3DVector::Dot(e0, e1) + C3DVector::Dot(e1, e1) + C3DVector::Dot(e0, d) +
                   C3DVector::Dot(e1, d) + C3DVector::Dot(d, d);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}
BENCHMARK(BM_TriangleDistanceProductsOnly);

}  // namespace
