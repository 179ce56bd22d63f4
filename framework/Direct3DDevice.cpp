/*
 * Owns the render device and drives the resources that depend on it through start, mode change,
 * loss and shutdown. Initialize creates or resets the device, reads its capabilities and attaches
 * its own render targets. Around a reset, ReleaseResources must run first and RestoreResources
 * after, since the Create calls of textures and index buffers do nothing while an old device
 * object remains. The lists hold plain pointers that do not keep the resources alive. Targets
 * exist in pairs: the device's own surface and an override that wins while it is attached.
 */
#include "framework/Direct3DDevice.h"

#include "framework/Direct3D2DTexture.h"
#include "framework/Direct3D3DTexture.h"
#include "framework/Direct3DCubeTexture.h"
#include "framework/Direct3DEffect.h"
#include "framework/Direct3DIndexBuffer.h"
#include "framework/Direct3DStaticVertexBuffer.h"
#include "framework/Direct3DSurface.h"
#include "framework/DirectXError.h"
#include "framework/Log.h"
#include "framework/RenderDevice.h"
#include "platform/Clock.h"
#include "platform/GLDevice.h"

namespace {

// A lost device is asked again for about a second, then given up on until
// the next activation.
constexpr int kLostDeviceAttempts = 100;
constexpr uint32_t kLostDeviceWait = 10;

D3DPRESENT_PARAMETERS MakePresentParameters(Platform::WindowHandle window, const CDirect3DAdapter* adapter,
                                        const CDisplaySettings& settings)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.deviceWindow = window;
    parameters.windowed = !settings.IsFullScreen();
    // The window's client area takes the settings' size, but only after the
    // device is reset for a mode change: the back buffer takes it at once.
    parameters.backBufferWidth = static_cast<uint32_t>(std::max(0, settings.width));
    // Negative sizes become 0; cast directly, -1 would turn into 4294967295.
    parameters.backBufferHeight = static_cast<uint32_t>(std::max(0, settings.height));
    if (settings.IsFullScreen()) {
        parameters.backBufferFormat = settings.backBufferFormat;
        parameters.fullScreenRefreshRate = static_cast<uint32_t>(std::max(0, settings.refreshRate));
    } else {
        // A windowed device draws in the desktop's format.
        parameters.backBufferFormat = adapter != nullptr ? adapter->desktopFormat : 0;
    }
    parameters.backBufferCount = static_cast<uint32_t>(std::max(0, settings.backBufferCount));
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = settings.depthStencilFormat;
    // Only a setting of exactly 1 waits for the vertical retrace; 0 and other values present at
    // once.
    parameters.presentationInterval =
        settings.verticalSync == 1 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

// Maps a caps version word to a small running number. With kind 0xFFFF0000 and first 1, 0xFFFF0104
// passes the 1.0 to 1.4 check and gives 1 + 4 = 5; with kind 0xFFFE0000 and first 7, 0xFFFE0101
// gives 8. Another kind or a version outside the range, such as 0xFFFF0200, leaves the previous
// code.
int32_t ShaderVersionCode(uint32_t version, uint32_t kind, int32_t first, int32_t previous)
{
    if ((version & 0xFFFF0000) != kind || (version & 0xFFFF) < 0x100 || (version & 0xFFFF) > 0x104)
        return previous;
    return first + static_cast<int32_t>((version & 0xFF));
}

}  // namespace

CDirect3DDevice::CDirect3DDevice() = default;

CDirect3DDevice::~CDirect3DDevice() { Shutdown(); }

void CDirect3DDevice::Initialize(Platform::WindowHandle window, const CDisplaySettings& settings)
{
    Initialize(window, GetCurrentAdapter(), GetCurrentDeviceType(), settings);
}

void CDirect3DDevice::Initialize(Platform::WindowHandle window, const CDirect3DAdapter* adapter,
                                 const CDirect3DDeviceType* deviceType, const CDisplaySettings& settings)
{
    if (adapter == nullptr || deviceType == nullptr)
        RaiseDirectXError("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);
    m_parameters = MakePresentParameters(window, adapter, settings);
    if (m_device) {
        const int32_t result = m_device->Reset(m_parameters);
        if (result != D3D_OK)
            RaiseDirectXError("CDirect3DDevice::Initialize", result);
    } else {
        int32_t result = Platform::CreateRenderDevice(window, m_parameters, &m_device);
        // A failed creation is tried once more, and only the second result is raised.
        if (result != D3D_OK)
            result = Platform::CreateRenderDevice(window, m_parameters, &m_device);
        if (result != D3D_OK)
            RaiseDirectXError("CDirect3DDevice::Initialize", result);
    }
    // Reached only on success, so after a raise the settings, caps and attached targets are still
    // the former ones.
    m_settings = settings;
    ReadCaps();
    AttachRenderTargets();
}

void CDirect3DDevice::ReadCaps()
{
    m_device->GetDeviceCaps(&m_caps);
    m_textureStageCount = m_samplerCount = m_caps.maxTextureBlendStages;
    m_twoSidedStencil = (m_caps.stencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
    m_dynamicTextures = (m_caps.caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;
    // Capped at 8 because the target arrays and the binding have that many slots.
    m_simultaneousRenderTargets = std::min<uint32_t>(m_caps.numSimultaneousRTs, kMaxRenderTargets);
    m_pixelShaderVersion = ShaderVersionCode(m_caps.pixelShaderVersion, 0xFFFF0000, 1, m_pixelShaderVersion);
    m_vertexShaderVersion = ShaderVersionCode(m_caps.vertexShaderVersion, 0xFFFE0000, 7, m_vertexShaderVersion);
}

void CDirect3DDevice::AttachRenderTargets()
{
    // The surface objects are made once and reused until Shutdown; later calls only attach the
    // current device surfaces to them.
    for (uint32_t i = 0; i < m_simultaneousRenderTargets; ++i) {
        if (!m_ownTargets[i])
            m_ownTargets[i] = std::make_unique<CDirect3DSurface>(*this);
        if (!m_overrideTargets[i])
            m_overrideTargets[i] = std::make_unique<CDirect3DSurface>(*this);
    }
    if (!m_ownDepth)
        m_ownDepth = std::make_unique<CDirect3DSurface>(*this);
    if (!m_overrideDepth)
        m_overrideDepth = std::make_unique<CDirect3DSurface>(*this);
    for (uint32_t i = 0; i < m_simultaneousRenderTargets; ++i) {
        // Target 0 is the back buffer. The first missing target cuts the count: with 4 reported
        // and none at index 2, the count becomes 2 and targets 0 and 1 stay in use.
        CDeviceSurface* target = i == 0 ? m_device->GetBackBuffer() : m_device->GetRenderTarget(i);
        if (target == nullptr) {
            m_simultaneousRenderTargets = i;
            break;
        }
        m_ownTargets[i]->Attach(target);
    }
    if (CDeviceSurface* depth = m_device->GetDepthStencilSurface())
        m_ownDepth->Attach(depth);
}

void CDirect3DDevice::Present()
{
    if (m_device)
        m_device->Present();
}

void CDirect3DDevice::Reset()
{
    if (!m_device)
        return;
    const int32_t result = m_device->Reset(m_parameters);
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DDevice::Reset", result);
}

void CDirect3DDevice::RecoverLostDevice()
{
    if (!m_device || !m_settings.IsFullScreen())
        return;
    int32_t state = m_device->TestCooperativeLevel();
    // Ends as soon as the state is something other than lost. A device that is ready but not reset
    // is reset below with the stored parameters; one already working needs nothing.
    for (int attempt = 0; state == D3DERR_DEVICELOST && attempt < kLostDeviceAttempts; ++attempt) {
        Platform::Sleep(kLostDeviceWait);
        state = m_device->TestCooperativeLevel();
    }
    if (state == D3DERR_DEVICELOST)
        LogMessage("Erreur( CDirect3DDevice \\ RestoreResources ) : peripherique toujours perdu !\n");
    else if (state == D3DERR_DEVICENOTRESET)
        Reset();
}

// The lists keep their entries, so RestoreResources can re-create the same objects. Effects get a
// loss notice when the device is meant to come back and a full release at shutdown.
void CDirect3DDevice::ReleaseAll(bool releaseEffects)
{
    for (CTexture* texture : m_textures)
        texture->ReleaseDeviceObject();
    for (CDirect3DIndexBuffer* buffer : m_indexBuffers)
        buffer->ReleaseDeviceBuffer();
    for (CDirect3DStaticVertexBuffer* buffer : m_vertexBuffers)
        buffer->ReleaseDeviceBuffer();
    for (CDirect3DSurface* surface : m_surfaces)
        surface->Release();
    for (CDirect3DEffect* effect : m_effects) {
        if (releaseEffects)
            effect->ReleaseEffect();
        else
            effect->OnLostDevice();
    }
}

void CDirect3DDevice::ReleaseResources() { ReleaseAll(false); }

void CDirect3DDevice::RestoreResources()
{
    // The device must be recovered before the Create calls below ask it for new objects.
    RecoverLostDevice();
    if (!m_device)
        return;
    for (CTexture* texture : m_textures) {
        // Create is declared by each texture class on its own, so the cast finds the class to
        // call; textures that still have a device object are left alone.
        if (auto* texture2D = dynamic_cast<CDirect3D2DTexture*>(texture))
            texture2D->Create();
        else if (auto* volume = dynamic_cast<CDirect3D3DTexture*>(texture))
            volume->Create();
        else if (auto* cube = dynamic_cast<CDirect3DCubeTexture*>(texture))
            cube->Create();
    }
    for (CDirect3DIndexBuffer* buffer : m_indexBuffers)
        buffer->Create();
    for (CDirect3DStaticVertexBuffer* buffer : m_vertexBuffers)
        buffer->Create();
    for (CDirect3DEffect* effect : m_effects)
        effect->OnResetDevice();
    // The device's own targets are attached anew before the surfaces restore, as a reset may have
    // replaced the surfaces they pointed to.
    AttachRenderTargets();
    for (CDirect3DSurface* surface : m_surfaces)
        surface->Restore();
}

void CDirect3DDevice::Shutdown()
{
    if (m_device) {
        // The resources let go of their device objects while the device still exists.
        ReleaseAll(true);
        m_device.reset();
    }
    for (auto& target : m_ownTargets)
        target.reset();
    for (auto& target : m_overrideTargets)
        target.reset();
    m_ownDepth.reset();
    m_overrideDepth.reset();
    // Textures, index buffers and effects that outlive this call find nothing when they remove
    // themselves from the emptied lists.
    m_textures.clear();
    m_vertexBuffers.clear();
    m_indexBuffers.clear();
    m_effects.clear();
    m_surfaces.clear();
}

void CDirect3DDevice::SetRenderTargets(const SRenderTargetBinding& binding)
{
    if (!m_device)
        return;
    for (uint32_t i = 0; i < m_simultaneousRenderTargets; ++i) {
        const SRenderTargetBinding::SEntry& entry = binding.targets[i];
        // Stays null for an empty slot, another texture class or a texture whose device object is
        // released; each of these falls back to the device's own target.
        CDeviceSurface* surface = nullptr;
        if (auto* texture2D = dynamic_cast<CDirect3D2DTexture*>(entry.texture))
            surface = texture2D->SurfaceLevel(entry.level);
        else if (auto* cube = dynamic_cast<CDirect3DCubeTexture*>(entry.texture))
            surface = cube->SurfaceLevel(entry.face, entry.level);
        if (surface != nullptr) {
            m_overrideTargets[i]->Attach(surface);
            m_device->SetRenderTarget(i, surface);
        } else {
            m_overrideTargets[i]->Release();
            m_device->SetRenderTarget(i, i == 0 ? nullptr : m_ownTargets[i]->DeviceSurface());
        }
    }
    // Only a 2D texture can serve as depth, with its level 0; otherwise the device's own depth
    // surface is set again.
    auto* depth = dynamic_cast<CDirect3D2DTexture*>(binding.depth);
    CDeviceSurface* depthSurface = depth != nullptr ? depth->SurfaceLevel(0) : nullptr;
    if (depthSurface != nullptr) {
        m_overrideDepth->Attach(depthSurface);
        m_device->SetDepthStencilSurface(depthSurface);
    } else {
        m_overrideDepth->Release();
        m_device->SetDepthStencilSurface(m_ownDepth->DeviceSurface());
    }
}

CDirect3DSurface* CDirect3DDevice::GetRenderTarget(int index) const
{
    // Null for an index outside 0 to 7 or a slot without a surface object, as before Initialize.
    if (index < 0 || index >= kMaxRenderTargets || !m_ownTargets[index])
        return nullptr;
    if (m_overrideTargets[index] && m_overrideTargets[index]->DeviceSurface() != nullptr)
        return m_overrideTargets[index].get();
    return m_ownTargets[index].get();
}

CDirect3DSurface* CDirect3DDevice::GetDepthStencil() const
{
    if (m_overrideDepth && m_overrideDepth->DeviceSurface() != nullptr)
        return m_overrideDepth.get();
    return m_ownDepth.get();
}

void CDirect3DDevice::SetGammaRamp(const D3DGAMMARAMP& ramp)
{
    if (m_device)
        m_device->SetGammaRamp(ramp);
}
