/*
 * Times three stages of drawing a mesh on the CPU: transforming vertices, lighting them and
 * testing rectangles against an occlusion buffer. Each stage is paired with a simpler loop over
 * the same input, so its cost can be read as a multiple of that yardstick. The sheet, the lights,
 * the rectangles and the depth values are built before the timed loops, from formulas or fixed
 * random seeds, so that both halves of a pair see identical data.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/OcclusionBuffer.h"
#include "engine3d/VertexPipeline.h"
#include "framework/Frame.h"
#include "framework/Matrix3.h"
#include "views3d/Material.h"

namespace {

// A wavy sheet of 100 x 100 vertices facing the camera.
struct Sheet {
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    std::vector<CPlane> planes;
    // One render vertex per vertex, its normal from the triangles around it.
    std::vector<uint16_t> renderPositions;
    std::vector<C3DVector> normals;
    // Filled in by the constructor from the vectors above, so it describes the sheet only once
    // construction is complete.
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
                // The four corners of a cell, split along the diagonal from a to d. The first cell
                // has corners 0, 1, 100 and 101 and gives the triangles 0, 100, 101 and 0, 101, 1.
                // The largest index is 9,999, which fits 16 bits.
                const uint16_t a = uint16_t(y * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                               d = uint16_t(c + 1);
                // Both triangles wind the same way, which makes their normals point towards
                // negative z. Reversing one would turn its plane away from the camera and spoil
                // the vertex normals summed from it.
                const uint16_t triangles[2][3] = {{a, c, d}, {a, d, b}};
                for (const auto& t : triangles) {
                    indices.insert(indices.end(), {t[0], t[1], t[2]});
                    const C3DVector n =
                        C3DVector::Cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]])
                            .Normalized();
                    // A plane is a unit normal and its dot product with a point on the plane; the
                    // triangle's first corner serves as that point.
                    planes.push_back({n, C3DVector::Dot(n, positions[t[0]])});
                }
            }
        // The box is centred on the origin and covers x and y from -5 to 4.9 and a wave of at most
        // 0.2 in z. The radius reaches its corners: the square root of 25 + 25 + 0.04.
        mesh.box.halfExtent[0] = mesh.box.halfExtent[1] = 5.0f;
        mesh.box.halfExtent[2] = 0.2f;
        mesh.box.radius = std::sqrt(50.04f);
        mesh.positions = positions;
        mesh.indices = indices;
        mesh.planes = planes;
        mesh.renderVertexCount = uint32_t(positions.size());
        // Each vertex sums the unit normals of the triangles that use it, six for an inner vertex,
        // and the sum is normalized afterwards. As the normals have unit length, large and small
        // triangles weigh the same.
        normals.assign(positions.size(), C3DVector());
        for (size_t t = 0; t < planes.size(); ++t)
            for (size_t k = 0; k < 3; ++k)
                normals[indices[t * 3 + k]] = normals[indices[t * 3 + k]] + planes[t].normal;
        for (size_t v = 0; v < positions.size(); ++v) {
            normals[v] = normals[v].Normalized();
            // Render vertices map one to one to positions here, so the two counts are equal.
            renderPositions.push_back(uint16_t(v));
        }
        mesh.renderPositions = renderPositions;
        mesh.renderNormals = normals;
        mesh.normalCount = mesh.renderVertexCount;
    }
};

struct BenchCamera : CCamera {
    BenchCamera()
    {
        // The viewport's corners are inclusive, 0 to 639 and 0 to 479, and the origin lies at the
        // middle of those 640 x 480 pixels.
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
        // Set anew for each pass, so every iteration starts from the same request.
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
    // The same turn as the node in BM_VertexPipelineSheet, but without translation, camera,
    // classification or projection.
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

// Eight specular point lights around the sheet.
struct LitSheet : Sheet {
    std::vector<CLight> lights;
    CMaterial material;
    // Points at this object's own material, so the sheet must be used in place: the pointer in a
    // copy would still lead to the original.
    const CMaterial* materials[1] = {&material};
    // One group holds all the render vertices. The base class is constructed first, so the
    // positions are already filled when this initializer reads their count.
    uint16_t groupCounts[1] = {uint16_t(positions.size())};

    LitSheet()
    {
        for (int i = 0; i < 8; ++i) {
            // The reference holds only until the next emplace_back, which may move the lights.
            CLight& light = lights.emplace_back();
            light.kind = 0x108;
            light.diffuse = {0.2f, 0.3f, 0.25f, 1.0f};
            light.specular = {0.5f, 0.5f, 0.5f, 1.0f};
            // Steps of 0.785, close to a quarter of pi, spread the eight lights evenly over a
            // circle of radius 6: light 0 stands at (6, 0, 4), light 2 near (0, 6, 4).
            const float angle = float(i) * 0.785f;
            light.node.SetPosition(CFrame::Root(), {6.0f * std::cos(angle), 6.0f * std::sin(angle), 4.0f});
        }
        material.SetDiffuse(1, 1, 1, 1);
        material.SetSpecular(1, 1, 1, 1);
        material.SetAmbient(0.2f, 0.2f, 0.2f, 1);
        material.power = 16.0f;
        mesh.groupRenderVertexCounts = groupCounts;
        mesh.groupMaterials = materials;
    }
};

// Diffuse and specular colours of 10,000 render vertices under eight point
// lights, all of them in view.
void BM_VertexLightingSheet(benchmark::State& state)
{
    const LitSheet sheet;
    const BenchCamera camera;
    CFrame node(CFrame::Root(), {0, 0, 14}, CQuaternion(), 1.0f);
    CVertexPipeline pipeline(2048, 2048, 16);
    for (const CLight& light : sheet.lights)
        pipeline.AddLight(light);
    // The transform runs once, outside the timed loop, so only the lighting is measured. It must
    // come first, as the lighting calls work on the vertices this pipeline has processed.
    uint32_t flags = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;
    pipeline.TransformVertices(camera, node, sheet.mesh, flags);
    flags |= CVertexPipeline::kSpecular;
    for (auto _ : state) {
        pipeline.PrepareLights(camera, node, sheet.mesh, flags);
        benchmark::DoNotOptimize(pipeline.ComputeSpecular(camera, node, sheet.mesh, flags));
        benchmark::DoNotOptimize(pipeline.CombineColours(camera, node, sheet.mesh, flags));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sheet.positions.size()));
}
BENCHMARK(BM_VertexLightingSheet);

// The yardstick: one dot product and one colour pack per vertex and light.
void BM_VertexLightingDotAndPack(benchmark::State& state)
{
    const LitSheet sheet;
    // One direction per light, taken from the place where BM_VertexLightingSheet puts its node and
    // shared by all vertices. Light 0 gives (6, 0, -10) before it is normalized.
    std::vector<C3DVector> towards;
    for (const CLight& light : sheet.lights)
        towards.push_back((light.node.WorldPosition() - C3DVector(0, 0, 14)).Normalized());
    std::vector<uint32_t> out(sheet.positions.size());
    for (auto _ : state) {
        for (size_t v = 0; v < sheet.normals.size(); ++v) {
            uint32_t packed = 0;
            for (const C3DVector& l : towards) {
                // A light behind the surface gives a negative dot product and is held at 0. A
                // product of 0.5 becomes 127.5, which is cut to 127, or 7F in each colour channel.
                const float d = std::max(C3DVector::Dot(sheet.normals[v], l), 0.0f) * 255.0f;
                const uint32_t c = uint32_t(d);
                packed += 0xFF000000u | c << 16 | c << 8 | c;
            }
            out[v] = packed;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sheet.positions.size()));
}
BENCHMARK(BM_VertexLightingDotAndPack);

struct Rects {
    std::vector<float> values;  // x0, y0, x1, y1, depth
    Rects()
    {
        // The fixed seed gives every benchmark the same rectangles.
        std::mt19937 random(6);
        std::uniform_real_distribution<float> coordinate(0.0f, 256.0f), size(1.0f, 64.0f), depth(0.2f, 0.8f);
        for (int i = 0; i < 10000; ++i) {
            const float x = coordinate(random), y = coordinate(random);
            // A braced list is evaluated left to right, so width, height and depth take their
            // random numbers in a fixed order. Rectangles may reach past 256, up to about 320.
            values.insert(values.end(), {x, y, x + size(random), y + size(random), depth(random)});
        }
    }
};

// Builds the buffer on the first call and returns the same one afterwards, so the pyramid test and
// the pixel scan read the same depths.
COcclusionBuffer& WallBuffer()
{
    static COcclusionBuffer buffer(256);
    static bool made = false;
    if (!made) {
        buffer.SetScreenSize(256, 256);
        uint16_t* depth = reinterpret_cast<uint16_t*>(buffer.DepthImage().AlignedStart());
        std::mt19937 random(1);
        // Depths run from 0x5000 to 0x8FFF. In the scan's scale of 32768, 0x5000 is 0.625, so a
        // rectangle nearer than that is covered at every pixel.
        for (int i = 0; i < 256 * 256; ++i)
            depth[i] = uint16_t(0x5000 + (random() & 0x3FFF));
        // The pyramid is derived from the depths, so they must all be written first.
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
        // Five values make one rectangle.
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
            // Brings the depth to the buffer's 16-bit scale: 0.5 becomes 16384, which lies below
            // every stored depth, so that rectangle is hidden.
            const uint32_t e = uint32_t(rects.values[i + 4] * 32768.0f) & 0xFFFF;
            // Clipped to the last column and row, as rectangles may run past the 256 x 256 image.
            const int32_t x1 = std::min(int32_t(rects.values[i + 2]), 255);
            const int32_t y1 = std::min(int32_t(rects.values[i + 3]), 255);
            bool seen = false;
            // The scan stops at the first visible pixel, so hidden rectangles cost the most: each
            // of their pixels is read.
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
