#pragma once
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "framework/DeviceState.h"
#include "framework/RenderDevice.h"
#include "platform/GLBuffer.h"
#include "platform/FramePacer.h"
#include "platform/GLContext.h"
#include "platform/GLFixedFunction.h"
#include "platform/GLShaderCache.h"
#include "platform/GLTexture.h"

struct SDL_Window;

namespace Platform {

struct SVertexAttribute {
    GLuint location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    uint32_t offset;
};

// Where the attributes of a flexible vertex format lie in a vertex.
struct SVertexLayout {
    std::array<SVertexAttribute, kAttribCount> attributes{};
    int count = 0;
    uint32_t size = 0;  // bytes up to the last attribute
};
SVertexLayout VertexLayoutOf(uint32_t fvf);

// Direct3D 9 semantics on OpenGL 3.3 core. The back buffer is a texture drawn
// through a framebuffer object, stored top row first like Direct3D's memory
// layout; Present draws it on the window through the gamma ramp. The state
// shadow starts from Direct3D 9's defaults and reaches OpenGL at each draw.
class CGLRenderDevice : public CRenderDevice {
public:
    // The window must carry an OpenGL context (see IsValid).
    CGLRenderDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters);
    ~CGLRenderDevice() override;

    bool IsValid() const { return m_context->context != nullptr && m_backBuffer != nullptr; }
    const CDeviceState& State() const { return m_state; }
    size_t ProgramCount() const { return m_shaders.Size(); }

    uint32_t TextureStageCount() const override { return CDeviceState::kMaxStages; }
    uint32_t SamplerCount() const override { return CDeviceState::kMaxStages; }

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

    void GetDeviceCaps(D3DCAPS9* caps) const override;
    int32_t CreateSurface(const D3DSURFACE_DESC& desc, std::unique_ptr<CDeviceSurface>* surface) override;
    CDeviceSurface* GetBackBuffer() override;
    CDeviceSurface* GetDepthStencilSurface() override;
    int32_t SetRenderTarget(uint32_t index, CDeviceSurface* surface) override;
    CDeviceSurface* GetRenderTarget(uint32_t index) override;
    int32_t SetDepthStencilSurface(CDeviceSurface* surface) override;
    int32_t StretchRect(CDeviceSurface* source, const RECT* sourceRect, CDeviceSurface* target, const RECT* targetRect,
                        D3DTEXTUREFILTERTYPE filter) override;
    int32_t ColorFill(CDeviceSurface* surface, const RECT* rect, uint32_t color) override;
    int32_t Present() override;
    void SetGammaRamp(const D3DGAMMARAMP& ramp) override;
    int32_t Reset(const D3DPRESENT_PARAMETERS& parameters) override;
    uint32_t GetAvailableTextureMem() const override;

    // The picture Present shows, gamma applied: 0xAARRGGBB values, top row
    // first, at the window's drawable size.
    std::vector<uint32_t> ReadPresentedPicture(int32_t* width, int32_t* height);

    // A resource is going: no state may keep naming it.
    void Forget(const CGLTexture* texture);
    void Forget(const CGLBuffer* buffer);

private:
    bool CreateBackBuffer(const D3DPRESENT_PARAMETERS& parameters);
    void CreatePresentResources();
    void DrawPresentPass();
    void CopyBackBufferToWindow(int width, int height);
    // Vertical sync where the driver gives it, the pacer where it does not;
    // neither for immediate presentation.
    void SetUpFramePacing();
    void AttachColor(CGLSurface* surface);
    void AttachDepth(CGLSurface* surface);
    bool MakeCurrent();
    bool PrepareDraw();
    // Whether vertices [first, first + count) of stream 0 lie in its buffer.
    bool HoldsVertices(uint64_t first, uint64_t count) const;
    void ApplyRenderStates();
    void ApplySamplers();
    void ApplyVertexInput();
    SShaderKey BuildKey() const;
    void SetUniforms(const SShaderProgram& program, const SShaderKey& key);
    void MarkTargetsDrawn();
    bool TargetHasAlpha() const;
    int32_t CopyOnProcessor(CGLSurface& source, const RECT& sourceRect, CGLSurface& target, const RECT& targetRect);
    void BindBlitTarget(GLenum binding, CGLSurface& surface);

    SDL_Window* m_window;
    CGLContextPtr m_context;
    D3DPRESENT_PARAMETERS m_parameters;
    CDeviceState m_state;
    CGLShaderCache m_shaders;
    std::optional<Platform::FramePacer> m_pacer;

    std::unique_ptr<CGLTexture> m_backBuffer;
    std::unique_ptr<CGLTexture> m_depthBuffer;
    CGLSurface* m_colorTarget = nullptr;
    CGLSurface* m_depthTarget = nullptr;
    GLuint m_drawFramebuffer = 0;
    GLuint m_readFramebuffer = 0;
    GLuint m_blitFramebuffer = 0;
    GLuint m_vertexArray = 0;
    std::array<GLuint, CDeviceState::kMaxStages> m_samplers{};
    GLuint m_paletteTexture = 0;
    GLuint m_presentProgram = 0;
    GLuint m_presentArray = 0;
    GLuint m_presentSampler = 0;
    // The pass is a plain copy while the ramp changes no value and the window
    // keeps no alpha the pass would have to set.
    bool m_rampIsIdentity = true;
    bool m_windowHasAlpha = true;

    bool m_renderStatesDirty = true;
    std::array<bool, CDeviceState::kMaxStages> m_samplerDirty{};
    bool m_vertexInputDirty = true;
    SVertexLayout m_layout;
    SUniformGenerations m_generations;
    // One past the highest world matrix set: what vertex blending may read.
    uint32_t m_worldMatrices = 1;
    bool m_inScene = false;
};

}  // namespace Platform
