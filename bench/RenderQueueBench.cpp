// A frame of 200 objects of three material groups each through the render
// queue on the recording device (calls not kept), against the same states
// and draws issued directly.
#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/NodeMatrix.h"
#include "engine3d/RenderQueue.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/Material.h"

#include <benchmark/benchmark.h>

#include <array>
#include <deque>

namespace {

constexpr int kObjects = 200;

// The scene both benchmarks draw, so that they differ only in how the calls are issued. The
// display holds a pointer to the device member, and the mesh holds pointers into palette, so a
// scene must stay where it was constructed and must not be copied.
struct CQueueScene {
    CQueueScene()
    {
        // Recording stays off outside CountDraws, so no list of calls grows during the timed
        // loops.
        device.SetRecording(false);
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&device, 1024, 768);
        device.BeginScene();
        // A strip of six quads, two of each material.
        std::vector<C3DVector> positions;
        std::vector<uint16_t> indices;
        std::vector<uint8_t> materials;
        for (int q = 0; q < 6; ++q) {
            // Quads share no vertices, so each starts at a multiple of four: for q = 2 the base is
            // 8 and the triangles are 8, 9, 10 and 8, 10, 11.
            const uint16_t base = uint16_t(positions.size());
            const float x = float(q);
            positions.insert(positions.end(), {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x + 1, 0, 0}});
            indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                           uint16_t(base + 3)});
            // One material index per triangle. Quads 0 and 1 get material 0, 2 and 3 get 1, 4 and
            // 5 get 2, which makes three groups of four triangles.
            materials.insert(materials.end(), {uint8_t(q / 2), uint8_t(q / 2)});
        }
        mesh.mesh.Build(BuildMeshRecord("Strip", positions, indices, materials, {"Red", "Green", "Glass"}),
                        CMesh::kSceneBuild);
        for (size_t m = 0; m < palette.size(); ++m) {
            // The third material is half transparent and the second carries flag 0x40, so the
            // direct version takes its blending branch for one group and its culling branch for
            // another.
            palette[m].SetDiffuse(m == 0 ? 1.0f : 0.2f, m == 1 ? 1.0f : 0.2f, 0.2f, m == 2 ? 0.5f : 1.0f);
            palette[m].SetAmbient(0.1f, 0.1f, 0.1f, 1);
            palette[m].flags = m == 1 ? 0x40 : 0;
            mesh.groupMaterials.push_back(&palette[m]);
        }
        // The objects stand in 10 rows of 20. For i = 45 the column is 5 and the row 2, which puts
        // the object at (-40, -12, 100). Strips are 6 wide and 8 apart, so they do not overlap.
        for (int i = 0; i < kObjects; ++i)
            objects.objects.emplace_back(objects.root, "Strip" + std::to_string(i), 0, &mesh.mesh, CQuaternion(),
                                         C3DVector(float(i % 20) * 8.0f - 80.0f, float(i / 20) * 4.0f - 20.0f, 100.0f),
                                         1.0f);
        // BM_RenderQueueDirect picks the matching SetLight types, 2 and 0x11, by index and not
        // from kind. A change to these kinds needs the same change there.
        lights[0].kind = 0x02;
        lights[1].kind = 0x3008;
        camera.SetViewportRect(CViewport(0, 0, 1023, 767));
        camera.SetViewportOrigin(512, 384);
    }
    // This body runs before the members are destroyed, so the display lets go of the device while
    // it still exists.
    ~CQueueScene() { CDisplay::AttachDevice(nullptr, 0, 0); }

    CRecordingDevice device;
    C3DSceneMesh mesh;
    std::array<CMaterial, 3> palette;
    C3DObjectGroup objects;
    std::array<CLight, 2> lights;
    CCamera camera;
};

// The draws a frame issues, counted once before the measurement.
template <class Frame>
double CountDraws(CQueueScene& scene, Frame frame)
{
    // One untimed frame is recorded and its indexed draws counted, then the list is dropped and
    // recording switched off again before the measurement.
    scene.device.SetRecording(true);
    frame();
    const size_t draws = scene.device.CountCalls(EDeviceCall::DrawIndexedPrimitive);
    scene.device.ClearCalls();
    scene.device.SetRecording(false);
    return double(draws);
}

void BM_RenderQueueFrame(benchmark::State& state)
{
    CQueueScene scene;
    CRenderQueue queue;
    const auto frame = [&] {
        queue.SetCamera(scene.camera);
        for (const CLight& light : scene.lights)
            queue.AddLight(light);
        queue.Clear();
        queue.QueueVisibleObjects(scene.objects, true);
        queue.Flush();
        // Each frame adds both lights again, so without this they would pile up from one iteration
        // to the next.
        queue.ClearLights();
    };
    state.counters["draws"] = CountDraws(scene, frame);
    for (auto _ : state)
        frame();
    // Items are objects in both benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RenderQueueFrame);

// The yardstick: the same view, lights, world matrices, material states and
// draws, without culling, filtering or the queue's walk.
void BM_RenderQueueDirect(benchmark::State& state)
{
    CQueueScene scene;
    const CMesh& mesh = scene.mesh.mesh;
    const auto frame = [&] {
        // The inverse of the camera's world matrix takes world positions into camera space. Slot 1
        // gets the projection, and slot 0 each object's world matrix further down.
        CDisplay::SetTransform(2, NodeWorldMatrix(scene.camera.Node()).Inverse());
        CDisplay::SetTransform(1, scene.camera.GetProjectionMatrix());
        // Paired with the last PopStates of the frame, so light and lighting changes do not carry
        // over into the next iteration.
        CDisplay::PushStates(false);
        for (int i = 0; i < 2; ++i) {
            const CLight& light = scene.lights[size_t(i)];
            CDisplay::SetLightEnable(i, true);
            CDisplay::SetLight(i, i == 0 ? 2 : 0x11, light.ambient, light.diffuse, light.specular, light.attenuation0,
                               light.attenuation1, light.attenuation2, 10000000.0f, 0, 0, 0);
            CDisplay::SetLightPosition(i, light.node.WorldPosition());
            CDisplay::SetLightDirection(i, light.node.WorldRotation().Rotate({0, 0, 1}));
        }
        // The scene has two lights. The remaining slots up to 7 are switched off so that no
        // earlier state adds light.
        for (int i = 2; i < 8; ++i)
            CDisplay::SetLightEnable(i, false);
        CDisplay::SetLighting(true);
        for (const C3DObject& object : scene.objects.objects) {
            CDisplay::SetTransform(0, NodeWorldMatrix(object.frame));
            for (int32_t g = 0; g < mesh.groupCount; ++g) {
                const CMaterial& m = *scene.mesh.groupMaterials[size_t(g)];
                // Each group has its own push and pop. Without them the culling set for the second
                // material and the blending set for the third would leak into the groups drawn
                // after them.
                CDisplay::PushStates(false);
                CDisplay::EnableConstantColor(false);
                CDisplay::SetConstantColor(m.diffuse);
                const uint32_t packed = m.diffuse.ToARGB();
                CDisplay::Color(&packed);
                CDisplay::SetMaterial(m.ambient, m.diffuse, m.specular, m.emissive, m.power);
                CDisplay::SetStageOps(0, 3, 2, 0, 3, 2, 0);
                if (m.flags & 0x40)
                    CDisplay::SetCullMode(0);
                if (m.diffuse.a < 1.0f) {
                    CDisplay::SetBlendEnable(true);
                    CDisplay::SetBlendFunc(7, 0, 9);
                }
                CDisplay::SetStreamSource(0, mesh.vertexBuffer.Get());
                CDisplay::SetIndices(mesh.indexBuffers[size_t(g)].Get(), 0);
                // Three indices a face, so a group of four triangles draws 12.
                CDisplay::SetPrimitive(CDisplay::kTriangles, 3 * mesh.groupFaceCounts[size_t(g)]);
                CDisplay::DrawPrimitive();
                CDisplay::PopStates();
            }
        }
        CDisplay::PopStates();
    };
    // Three groups for each of 200 objects, with no culling, give 600 draws. A lower count from
    // the queue means it left some out or merged them.
    state.counters["draws"] = CountDraws(scene, frame);
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RenderQueueDirect);

}  // namespace
