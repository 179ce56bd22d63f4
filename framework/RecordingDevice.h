#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/DeviceState.h"
#include "framework/RenderDevice.h"

// One call received by the recording device: its integer arguments in order,
// its float arguments (matrix, plane, clear depth) and the object it names.
enum class EDeviceCall : uint8_t {
    BeginScene, EndScene, Clear, SetRenderState, SetSamplerState, SetTextureStageState, SetTransform,
    SetViewport, SetLight, LightEnable, SetMaterial, SetClipPlane, SetTexture, SetPaletteEntries,
    SetCurrentTexturePalette, SetStreamSource, SetFVF, SetIndices, DrawPrimitive, DrawIndexedPrimitive,
};

struct SDeviceCall {
    EDeviceCall call;
    uint32_t args[6];
    float values[16];
    const void* object;

    // "SetRenderState D3DRS_CULLMODE 3", "DrawPrimitive 4 0 10", ...
    std::string ToString() const;
};

// A device without a GPU: it keeps the Direct3D 9 state shadow, records every
// call in order and backs buffers and textures with memory, so the renderer's
// decisions can be checked call by call.
class CRecordingDevice : public CRenderDevice {
public:
    explicit CRecordingDevice(uint32_t stageCount = 8, uint32_t width = 640, uint32_t height = 480);

    const std::vector<SDeviceCall>& Calls() const { return m_calls; }
    // The calls as text, one per entry; with a filter, only the calls of that kind.
    std::vector<std::string> CallTexts() const;
    std::vector<std::string> CallTexts(EDeviceCall only) const;
    size_t CountCalls(EDeviceCall call) const;
    void ClearCalls() { m_calls.clear(); }
    // Switches recording off (the shadow is still kept), for measurements.
    void SetRecording(bool recording) { m_recording = recording; }

    const CDeviceState& State() const { return m_state; }
    // The vertices each draw call read, in its stream 0 stride, unpacked as bytes.
    const std::vector<std::vector<uint8_t>>& DrawnVertices() const { return m_drawnVertices; }
    void SetKeepDrawnVertices(bool keep) { m_keepDrawnVertices = keep; }

    uint32_t TextureStageCount() const override { return m_stageCount; }
    uint32_t SamplerCount() const override { return m_stageCount; }

    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    int32_t SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    int32_t SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE state, uint32_t value) override;
    int32_t SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) override;
    int32_t SetTransform(D3DTRANSFORMSTATETYPE transform, const float* matrix) override;
    int32_t SetViewport(const D3DVIEWPORT9& viewport) override;
    int32_t SetLight(uint32_t index, const D3DLIGHT9& light) override;
    int32_t LightEnable(uint32_t index, bool enable) override;
    int32_t SetMaterial(const D3DMATERIAL9& material) override;
    int32_t SetClipPlane(uint32_t index, const float* plane) override;
    int32_t SetTexture(uint32_t sampler, CDeviceTexture* texture) override;
    int32_t SetPaletteEntries(uint32_t number, const uint32_t* entries) override;
    int32_t SetCurrentTexturePalette(uint32_t number) override;
    int32_t SetStreamSource(uint32_t stream, CDeviceBuffer* buffer, uint32_t offset, uint32_t stride) override;
    int32_t SetFVF(uint32_t fvf) override;
    int32_t SetIndices(CDeviceBuffer* buffer) override;
    int32_t DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    int32_t DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override;
    int32_t CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               std::unique_ptr<CDeviceBuffer>* buffer) override;
    int32_t CreateIndexBuffer(uint32_t length, uint32_t usage, D3DPOOL pool,
                              std::unique_ptr<CDeviceBuffer>* buffer) override;
    int32_t CreateTexture(const D3DTEXTURE_DESC& desc, std::unique_ptr<CDeviceTexture>* texture) override;
    void SetGammaRamp(const D3DGAMMARAMP& ramp) override;
    // The last gamma ramp received, and how many were.
    const D3DGAMMARAMP& LastGammaRamp() const { return m_gammaRamp; }
    int32_t GammaRampCount() const { return m_gammaRampCount; }

    static constexpr uint32_t kPaletteCount = 64;

private:
    SDeviceCall& Record(EDeviceCall call, std::initializer_list<uint32_t> args = {}, const void* object = nullptr);
    void KeepDrawnVertices(uint32_t first, uint32_t count);

    CDeviceState m_state;
    uint32_t m_stageCount;
    bool m_recording = true;
    bool m_keepDrawnVertices = false;
    bool m_inScene = false;
    std::vector<SDeviceCall> m_calls;
    std::vector<std::vector<uint8_t>> m_drawnVertices;
    std::vector<std::array<uint32_t, 256>> m_palettes;
    D3DGAMMARAMP m_gammaRamp{};
    int32_t m_gammaRampCount = 0;
};
