#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <memory>

#include "framework/Direct3D.h"
#include "framework/DisplaySettings.h"
#include "framework/WindowDevice.h"

class CRenderDevice;
class CTexture;
class CDirect3DStaticVertexBuffer;
class CDirect3DIndexBuffer;
class CDirect3DEffect;
class CDirect3DSurface;

// The device that presents the picture.
class CDisplayDevice {
public:
    virtual ~CDisplayDevice() = default;
    virtual void Present() = 0;
};

// What CDisplay::SetRenderTargets hands to the device: per colour target a
// texture (2D or cube; null selects the device's own target), its cube face
// and mip level, then a depth texture or null.
struct SRenderTargetBinding {
    struct SEntry {
        CTexture* texture = nullptr;
        uint32_t face = 0;
        uint32_t level = 0;
    };
    static constexpr int kTargets = 8;
    SEntry targets[kTargets];
    CTexture* depth = nullptr;
};

// The one render device of the display and the lists of the resources it
// releases and re-creates around a mode change or a loss of the focus.
class CDirect3DDevice : public CDisplayDevice, public CWindowDevice {
public:
    static constexpr int kMaxRenderTargets = 8;

    CDirect3DDevice();
    ~CDirect3DDevice() override;
    CDirect3DDevice(const CDirect3DDevice&) = delete;
    CDirect3DDevice& operator=(const CDirect3DDevice&) = delete;

    // CWindowDevice: Initialize takes the current adapter and device type.
    bool IsCreated() const override { return m_device != nullptr; }
    void Initialize(Platform::WindowHandle window, const CDisplaySettings& settings) override;
    void ReleaseResources() override;
    void RestoreResources() override;
    void Present() override;

    // Creates the device, or resets it to new settings. Failures raise
    // Ondrel::CDirectXException with "CDirect3DDevice::Initialize".
    void Initialize(Platform::WindowHandle window, const CDirect3DAdapter* adapter,
                    const CDirect3DDeviceType* deviceType, const CDisplaySettings& settings);
    void Reset();
    // Releases every resource and the device; the lists are emptied.
    void Shutdown();

    void SetRenderTargets(const SRenderTargetBinding& binding);
    // The texture level bound at index, else the device's own target.
    CDirect3DSurface* GetRenderTarget(int index) const;
    CDirect3DSurface* GetDepthStencil() const;
    void SetGammaRamp(const D3DGAMMARAMP& ramp);

    void AddTexture(CTexture* texture) { m_textures.push_back(texture); }
    void RemoveTexture(CTexture* texture) { m_textures.remove(texture); }
    void AddStaticVertexBuffer(CDirect3DStaticVertexBuffer* buffer) { m_vertexBuffers.push_back(buffer); }
    void RemoveStaticVertexBuffer(CDirect3DStaticVertexBuffer* buffer) { m_vertexBuffers.remove(buffer); }
    void AddIndexBuffer(CDirect3DIndexBuffer* buffer) { m_indexBuffers.push_back(buffer); }
    void RemoveIndexBuffer(CDirect3DIndexBuffer* buffer) { m_indexBuffers.remove(buffer); }
    void AddEffect(CDirect3DEffect* effect) { m_effects.push_back(effect); }
    void RemoveEffect(CDirect3DEffect* effect) { m_effects.remove(effect); }
    void AddSurface(CDirect3DSurface* surface) { m_surfaces.push_back(surface); }
    void RemoveSurface(CDirect3DSurface* surface) { m_surfaces.remove(surface); }

    CRenderDevice* Device() const { return m_device.get(); }
    uint32_t TextureStageCount() const { return m_textureStageCount; }
    uint32_t SamplerCount() const { return m_samplerCount; }
    int32_t PixelShaderVersion() const { return m_pixelShaderVersion; }
    int32_t VertexShaderVersion() const { return m_vertexShaderVersion; }
    uint32_t SimultaneousRenderTargets() const { return m_simultaneousRenderTargets; }
    bool HasTwoSidedStencil() const { return m_twoSidedStencil; }
    bool HasDynamicTextures() const { return m_dynamicTextures; }
    const CDisplaySettings& Settings() const { return m_settings; }
    const D3DCAPS9& Caps() const { return m_caps; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_parameters; }
    size_t TextureCount() const { return m_textures.size(); }
    size_t SurfaceCount() const { return m_surfaces.size(); }

private:
    void ReadCaps();
    void AttachRenderTargets();
    void ReleaseAll(bool releaseEffects);
    // Waits a bounded time while the device reports itself lost.
    void RecoverLostDevice();

    uint32_t m_textureStageCount = 1;
    uint32_t m_samplerCount = 1;
    int32_t m_pixelShaderVersion = 0;
    int32_t m_vertexShaderVersion = 6;
    uint32_t m_simultaneousRenderTargets = 1;
    bool m_twoSidedStencil = false;
    bool m_dynamicTextures = false;
    CDisplaySettings m_settings;
    std::unique_ptr<CRenderDevice> m_device;
    D3DPRESENT_PARAMETERS m_parameters;
    std::list<CTexture*> m_textures;
    std::list<CDirect3DStaticVertexBuffer*> m_vertexBuffers;
    std::list<CDirect3DIndexBuffer*> m_indexBuffers;
    std::list<CDirect3DEffect*> m_effects;
    std::list<CDirect3DSurface*> m_surfaces;
    std::array<std::unique_ptr<CDirect3DSurface>, kMaxRenderTargets> m_ownTargets;
    std::array<std::unique_ptr<CDirect3DSurface>, kMaxRenderTargets> m_overrideTargets;
    std::unique_ptr<CDirect3DSurface> m_ownDepth;
    std::unique_ptr<CDirect3DSurface> m_overrideDepth;
    D3DCAPS9 m_caps;
};
