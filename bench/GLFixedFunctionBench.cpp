// Per-draw cost of the fixed pipeline on the OpenGL device: the shader-key
// look-up alone, and state translation with a one-triangle draw while the
// draws cycle through lit, fogged, texture-generating and blended states.
// Runs on SDL's offscreen driver unless another video driver is chosen.
#include "platform/GLDevice.h"
#include "platform/GLFixedFunction.h"
#include "platform/GLRenderDevice.h"
#include "tests/support/GLTestWindow.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

using namespace Platform;

// Position 12 bytes, normal 12, diffuse 4 and one texture coordinate pair 8: 36 bytes or nine
// floats a vertex. The vertex array and the stream stride in Start must agree with this.
constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | (1 << D3DFVF_TEXCOUNT_SHIFT);
constexpr int kVariants = 4;

// One of four draw states: lit by three lights, fogged, generating
// coordinates, clipped.
void SetVariant(CRenderDevice& device, int variant)
{
    // Each call writes all five states, so whatever the previous variant switched on is switched
    // off again and the variants can follow each other in any order.
    device.SetRenderState(D3DRS_LIGHTING, variant == 0);
    device.SetRenderState(D3DRS_FOGENABLE, variant == 1);
    device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, variant == 2 ? uint32_t{D3DTSS_TCI_CAMERASPACEPOSITION} : 0u);
    device.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, variant == 2 ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
    device.SetRenderState(D3DRS_CLIPPLANEENABLE, variant == 3);
}

// Owns the window, the device and the triangle for one benchmark. Members are destroyed in reverse
// order, so the buffer goes before the device and the device before the window; keep the
// declarations in this order.
struct SBenchDevice {
    CGLTestWindow window{64, 64};
    std::unique_ptr<CRenderDevice> device;
    std::unique_ptr<CDeviceBuffer> triangle;

    // Must return true before the device or triangle is used. False means that there is no window
    // or that no device could be made on it, and the callers then skip their run.
    bool Start()
    {
        if (window.Handle() == nullptr)
            return false;
        D3DPRESENT_PARAMETERS parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        if (CreateRenderDevice(window.Handle(), parameters, &device) != D3D_OK)
            return false;
        // Position, normal, colour and texture coordinates. The colour is a 32-bit pattern carried
        // in a float slot, and memcpy moves it without changing its bits.
        const float vertex[] = {0, 0, 0.5f, 0, 0, -1, std::bit_cast<float>(0xFFFFFFFFu), 0, 0};
        std::array<float, 27> vertices{};
        for (int i = 0; i < 3; ++i)
            std::memcpy(&vertices[size_t(i) * 9], vertex, sizeof vertex);
        // Index 9 is the x of the second vertex and 19 = 2 * 9 + 1 the y of the third, which turns
        // three equal vertices into the triangle (0,0), (1,0), (0,1).
        vertices[9] = 1;
        vertices[19] = 1;
        device->CreateVertexBuffer(sizeof vertices, 0, kFvf, D3DPOOL_MANAGED, &triangle);
        void* data = nullptr;
        triangle->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), sizeof vertices);
        triangle->Unlock();
        device->SetFVF(kFvf);
        device->SetStreamSource(0, triangle.get(), 0, 36);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        // The lights stay enabled throughout; SetVariant turns their effect on and off through
        // D3DRS_LIGHTING.
        for (uint32_t light = 0; light < 3; ++light)
            device->LightEnable(light, true);
        return true;
    }
};

void BM_ShaderKeyLookup(benchmark::State& state)
{
    SBenchDevice bench;
    if (!bench.Start()) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    CDeviceState deviceState;
    CGLShaderCache cache;
    std::array<SShaderKey, kVariants> keys{};
    // Fetches the keys before timing, so that building a program is not counted as a look-up. The
    // last pass leaves lighting and fog off in deviceState.
    for (int i = 0; i < kVariants; ++i) {
        deviceState.renderStates[D3DRS_LIGHTING] = i == 0;
        deviceState.renderStates[D3DRS_FOGENABLE] = i == 1;
        keys[size_t(i)].fvf = kFvf;
        keys[size_t(i)].lighting = i == 0;
        FillFixedFunctionKey(deviceState, &keys[size_t(i)]);
        cache.Get(keys[size_t(i)]);
    }
    int i = 0;
    for (auto _ : state) {
        // The key is filled anew in each pass, so its making is timed along with the look-up.
        // Lighting alternates with fog off, two combinations that the set-up has already fetched.
        SShaderKey key;
        key.fvf = kFvf;
        key.lighting = deviceState.renderStates[D3DRS_LIGHTING] = (i & 1);
        FillFixedFunctionKey(deviceState, &key);
        benchmark::DoNotOptimize(cache.Get(key).program);
        ++i;
    }
    // Empties the cache while bench still holds the window and the device.
    cache.Clear();
}

void BM_FixedFunctionDraw(benchmark::State& state)
{
    SBenchDevice bench;
    if (!bench.Start()) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    // ProgramCount is called on the concrete class, so the cast relies on CreateRenderDevice
    // having made a CGLRenderDevice.
    auto& device = static_cast<CGLRenderDevice&>(*bench.device);
    // Draws each variant once, so that the programs they need exist before the count is taken and
    // the timing starts.
    for (int variant = 0; variant < kVariants; ++variant) {
        SetVariant(device, variant);
        device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    }
    const size_t programs = device.ProgramCount();
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int i = 0;
    for (auto _ : state) {
        SetVariant(device, i % kVariants);
        // Element 12 is the x translation. It steps from 0 to 0.07 and starts over, so consecutive
        // draws never carry the same world matrix.
        world[12] = static_cast<float>(i & 7) * 0.01f;
        device.SetTransform(D3DTS_WORLD, world);
        device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        ++i;
    }
    // Programs built after the first frame: the goal is none.
    state.counters["programsBuiltLater"] = static_cast<double>(device.ProgramCount() - programs);
}

}  // namespace

BENCHMARK(BM_ShaderKeyLookup);
BENCHMARK(BM_FixedFunctionDraw);
