#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/OcclusionBuffer.h"
#include "engine3d/VertexPipeline.h"
#include "framework/Frame.h"
#include "framework/Matrix3.h"

namespace {

// A wavy sheet of 100 x 100 vertices facing the camera.
struct Sheet {
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    std::vector<CPlane> planes;
    CPipelineMesh mesh;

    Sheet()
    {
        constexpr int kSide = 100;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                positions.push_back({float(x) * 0.1f - 5.0f, float(y) * 0.1f - 5.0f,
                                     0.2f * std::sin(float(x) * 0.3f) * std::cos(float(y) * 0.2f)});
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const uint16_t a = uint16_t(y * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                               d = uint16_t(c + 1);
                const uint16_t triangles[2][3] = {{a, c, d}, {a, d, b}};
                for (const auto& t : triangles) {
                    indices.insert(indices.end(), {t[0], t[1], t[2]});
                    const C3DVector n =
                        C3DVector::Cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]])
                            .Normalized();
                    planes.push_back({n, C3DVector::Dot(n, positions[t[0]])});
                }
            }
        mesh.box.halfExtent[0] = mesh.box.halfExtent[1] = 5.0f;
        mesh.box.halfExtent[2] = 0.2f;
        mesh.box.radius = std::sqrt(50.04f);
        mesh.positions = positions;
        mesh.indices = indices;
        mesh.planes = planes;
        mesh.renderVertexCount = uint32_t(positions.size());
    }
};

struct BenchCamera : CCamera {
    BenchCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

// Transform, classification (the sheet crosses the view's edges), culling
// and projection of 10,000 vertices.
void BM_VertexPipelineSheet(benchmark::State& state)
{
    const Sheet sheet;
    const BenchCamera camera;
    CFrame node(CFrame::Root(), {2, 0, 8}, CQuaternion::FromAxisAngle({0, 1, 0}, 0.3f), 1.0f);
    CVertexPipeline pipeline(2048, 2048, 16);
    for (auto _ : state) {
        uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
        pipeline.TransformVertices(camera, node, sheet.mesh, flags);
        benchmark::DoNotOptimize(pipeline.Screen(0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sheet.positions.size()));
}
BENCHMARK(BM_VertexPipelineSheet);

// The yardstick: the same vertices through a 3 x 3 matrix in a plain loop.
void BM_VertexPipelineMatrixOnly(benchmark::State& state)
{
    const Sheet sheet;
    const CMatrix3 m = CMatrix3::FromAxisAngle({0, 1, 0}, 0.3f);
    std::vector<C3DVector> out(sheet.positions.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sheet.positions.size(); ++i)
            out[i] = m.Transform(sheet.positions[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sheet.positions.size()));
}
BENCHMARK(BM_VertexPipelineMatrixOnly);

struct Rects {
    std::vector<float> values;  // x0, y0, x1, y1, depth
    Rects()
    {
        std::mt19937 random(6);
        std::uniform_real_distribution<float> coordinate(0.0f, 256.0f), size(1.0f, 64.0f), depth(0.2f, 0.8f);
        for (int i = 0; i < 10000; ++i) {
            const float x = coordinate(random), y = coordinate(random);
            values.insert(values.end(), {x, y, x + size(random), y + size(random), depth(random)});
        }
    }
};

COcclusionBuffer& WallBuffer()
{
    static COcclusionBuffer buffer(256);
    static bool made = false;
    if (!made) {
        buffer.SetScreenSize(256, 256);
        uint16_t* depth = reinterpret_cast<uint16_t*>(buffer.DepthImage().AlignedStart());
        std::mt19937 random(1);
        for (int i = 0; i < 256 * 256; ++i)
            depth[i] = uint16_t(0x5000 + (random() & 0x3FFF));
        buffer.BuildPyramid();
        made = true;
    }
    return buffer;
}

void BM_OcclusionTestRect(benchmark::State& state)
{
    const Rects rects;
    const COcclusionBuffer& buffer = WallBuffer();
    for (auto _ : state) {
        int visible = 0;
        for (size_t i = 0; i < rects.values.size(); i += 5)
            visible += buffer.TestRect(rects.values[i], rects.values[i + 1], rects.values[i + 2],
                                       rects.values[i + 3], rects.values[i + 4]);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OcclusionTestRect);

// The yardstick: scanning the same rectangles pixel by pixel at level 0.
void BM_OcclusionScanLevelZero(benchmark::State& state)
{
    const Rects rects;
    const COcclusionBuffer& buffer = WallBuffer();
    for (auto _ : state) {
        int visible = 0;
        for (size_t i = 0; i < rects.values.size(); i += 5) {
            const uint32_t e = uint32_t(rects.values[i + 4] * 32768.0f) & 0xFFFF;
            const int32_t x1 = std::min(int32_t(rects.values[i + 2]), 255);
            const int32_t y1 = std::min(int32_t(rects.values[i + 3]), 255);
            bool seen = false;
            for (int32_t y = int32_t(rects.values[i + 1]); y <= y1 && !seen; ++y)
                for (int32_t x = int32_t(rects.values[i]); x <= x1 && !seen; ++x)
                    seen = buffer.Depth(x, y) <= e;
            visible += seen;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OcclusionScanLevelZero);

}  // namespace
