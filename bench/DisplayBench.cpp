// Per-draw cost of the renderer's front end on the recording device (calls
// not kept), against a loop that only copies the vertices of the draws.
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "framework/VertexBuffer.h"
#include "tests/support/RecordingTexture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kDraws = 10000;
constexpr uint32_t kQuadVertices = 4;
const CVertexFormat kFormat(0x2011, 2);

struct CScene {
    CScene() : textures{CRecordingTexture(device, 1), CRecordingTexture(device, 4)}
    {
        device.SetRecording(false);
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&device, 1024, 768);
        device.BeginScene();
        quad = CDisplay::CreateVertexBuffer(kQuadVertices, kFormat, 0);
        quad->AddRef();
        CVertex vertices[kQuadVertices];
        for (uint32_t i = 0; i < kQuadVertices; ++i) {
            vertices[i].position[0] = static_cast<float>(i & 1);
            vertices[i].position[1] = static_cast<float>(i >> 1);
            vertices[i].diffuse = 0xFFFFFFFF;
        }
        quad->SetVertices(vertices, kQuadVertices, 0);
    }
    ~CScene()
    {
        quad->Release();
        CDisplay::AttachDevice(nullptr, 0, 0);
    }

    CRecordingDevice device;
    CRecordingTexture textures[2];
    CVertexBuffer* quad = nullptr;
};

// A typical small draw: its own bracket, a texture, a blend switch and a
// model matrix.
void BM_DisplayDraws(benchmark::State& state)
{
    CScene scene;
    CMatrix4 model;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            CDisplay::PushStates(false);
            CDisplay::SetTexture(0, &scene.textures[i & 1]);
            CDisplay::SetBlendEnable((i & 2) != 0);
            model(3, 0) = static_cast<float>(i);
            CDisplay::SetTransform(0, model);
            CDisplay::SetStreamSource(0, scene.quad);
            CDisplay::SetPrimitive(CDisplay::kTriangleStrip, kQuadVertices);
            CDisplay::DrawPrimitive();
            CDisplay::PopStates();
        }
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DisplayDraws);

// The floor: the vertices of the same draws copied into a buffer.
void BM_CopyDrawVertices(benchmark::State& state)
{
    std::vector<uint8_t> source(kFormat.VertexSize() * kQuadVertices, 1);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            source[0] = static_cast<uint8_t>(i);
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_CopyDrawVertices);

// Immediate-mode quads as the interface draws them: 32-vertex batches.
void BM_ImmediateQuads(benchmark::State& state)
{
    CScene scene;
    const uint32_t white = 0xFFFFFFFF;
    for (auto _ : state) {
        CDisplay::Begin(CDisplay::kTriangles);
        for (int i = 0; i < kDraws; ++i) {
            const float x = static_cast<float>(i);
            const float corners[6][2] = {{x, 0}, {x + 1, 0}, {x, 1}, {x, 1}, {x + 1, 0}, {x + 1, 1}};
            CDisplay::Color(&white);
            for (const auto& corner : corners)
                CDisplay::Vertex2(corner);
        }
        CDisplay::End();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_ImmediateQuads);

}  // namespace
