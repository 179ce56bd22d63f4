/*
 * Times 1000 segment picks on a scene of 50 meshes, then the same segments against a plain loop
 * over every triangle. Both benchmarks draw on one scene, built on first use and kept until exit,
 * so they meet identical geometry and segments. Each counts one item per segment, which makes
 * their rates directly comparable.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "engine3d/3DScene.h"
#include "engine3d/Geometry.h"
#include "files/Loader.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/SyntheticScene.h"

namespace {

constexpr int kObjects = 50;
constexpr int kPicks = 1000;

class CBytesLoader : public CLoader {
public:
    explicit CBytesLoader(std::string bytes) : m_bytes(std::move(bytes)) {}
    // Ignores the name and gives a new stream over a copy of the bytes. The caller owns it until
    // Close deletes it.
    std::istream* Open(const char*, int) override { return new std::istringstream(m_bytes); }
    bool Close(std::istream* stream) override
    {
        delete stream;
        return true;
    }

private:
    std::string m_bytes;
};

// 50 grounds of 600 triangles each (30,000 in all), side by side.
struct PickScene {
    CRecordingDevice device;
    C3DScene scene;
    std::vector<std::pair<C3DVector, C3DVector>> segments;

    PickScene()
    {
        // The device is attached for the loading only; the picks run after it is detached below.
        CDisplay::AttachDevice(&device, 64, 64);
        CSceneDatabase db;
        db.version = 18;
        db.meshes["Ground"] = BuildGridMesh("Ground", 20, 15);
        for (int i = 0; i < kObjects; ++i) {
            const std::string name = "G" + std::to_string(i);
            // Ten columns by five rows: object 23 lies at x = 3 * 210 = 630, z = 2 * 160 = 320.
            db.hierarchy[name] = BuildNode(name, "", {float(i % 10) * 210.0f, 0, float(i / 10) * 160.0f}, "Ground");
        }
        const std::vector<uint8_t> bytes = db.SaveToBytes();
        CBytesLoader loader(std::string(bytes.begin(), bytes.end()));
        scene.Load("scene.db", &loader);
        // The loader is a local of this constructor while the scene lives on, so the pointer to it
        // must not stay behind.
        scene.loader = nullptr;
        scene.BuildCollisionMeshes({});
        // A fixed seed gives the same segments on each run, so timings can be compared between
        // runs.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(0, 2100), z(0, 800);
        for (int i = 0; i < kPicks; ++i) {
            const C3DVector at(x(random), 0, z(random));
            // Slightly tilted segments from y = -50 to y = 50, crossing the level y = 0 at which
            // the nodes stand.
            segments.push_back({at + C3DVector(1, -50, 2), at + C3DVector(-1, 50, -2)});
        }
        CDisplay::AttachDevice(nullptr, 0, 0);
    }
};

PickScene& Scene()
{
    static PickScene scene;
    return scene;
}

void BM_3DScenePick1000(benchmark::State& state)
{
    PickScene& picks = Scene();
    for (auto _ : state)
        for (const auto& [start, end] : picks.segments)
            benchmark::DoNotOptimize(picks.scene.Pick(start, end, 0.01f));
    state.SetItemsProcessed(state.iterations() * kPicks);
}
BENCHMARK(BM_3DScenePick1000);

// The floor: every triangle of every object tested with each segment.
void BM_3DScenePickEveryTriangleBaseline(benchmark::State& state)
{
    PickScene& picks = Scene();
    for (auto _ : state)
        for (const auto& [start, end] : picks.segments) {
            // The largest float, so the first hit found always replaces it.
            float best = 3.4028235e38f;
            for (const C3DObject& object : picks.scene.collisionGroup.objects) {
                // The segment is taken into the object's space once, which spares transforming
                // three vertices for each triangle.
                const C3DVector a = object.frame.FromWorld(start), b = object.frame.FromWorld(end);
                const CMeshTriangleData triangles = object.mesh->TriangleData();
                for (size_t f = 0; f < triangles.TriangleCount(); ++f) {
                    const CHitPoint hit = CGeometry::SegmentTriangle(a, b, triangles.Vertex(f, 0),
                                                                     triangles.Vertex(f, 1), triangles.Vertex(f, 2),
                                                                     kContactFront);
                    if (hit.flags)
                        best = std::min(best, (hit.point - a).LengthSquared());
                }
            }
            benchmark::DoNotOptimize(best);
        }
    state.SetItemsProcessed(state.iterations() * kPicks);
}
BENCHMARK(BM_3DScenePickEveryTriangleBaseline);

}  // namespace
