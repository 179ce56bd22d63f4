/*
 * Starts, re-creates and shuts down the window with its rendering device, and makes vertex and
 * index buffers. One object, built on first use, owns window and device, while the shared display
 * data holds plain pointers that other calls test before use. Start-up chooses an adapter, creates
 * the window, publishes the device and then attaches it; attaching can also be done alone, and
 * then only the render device pointer is set.
 */
#include "framework/Display.h"

#include <new>

#include "framework/Direct3D.h"
#include "framework/Direct3DDevice.h"
#include "framework/Direct3DDynamicVertexBuffer.h"
#include "framework/Direct3DWindow.h"
#include "framework/DirectXError.h"
#include "framework/Direct3DIndexBuffer.h"
#include "framework/Direct3DStaticVertexBuffer.h"
#include "framework/DisplayData.h"
#include "framework/RenderDevice.h"

namespace {

constexpr uint32_t kImmediateVertices = 32;
constexpr CVertexFormat kImmediateFormat(kVertexPosition | kVertexNormal | kVertexDiffuse, 2);
constexpr uint32_t kDynamicRing = 3;
constexpr const char* kCaption = "Q7 - D3D";

// The display window and the device it carries; the device goes before the
// window.
struct SDisplayWindow {
    SDisplayWindow() { window.SetDevice(&device); }
    ~SDisplayWindow() { Close(); }
    void Close()
    {
        // Reached from CDisplay::Shutdown and again from the destructor at exit, so the device
        // must accept a second Shutdown and the window is destroyed only if it still exists.
        device.Shutdown();
        if (window.IsCreated())
            window.Destroy();
    }

    CDirect3DDevice device;
    CDirect3DWindow window;
};

SDisplayWindow& DisplayWindow()
{
    static SDisplayWindow instance;
    return instance;
}

// The first adapter and its first hardware device type; the requested size
// does not take part in the choice.
void SelectDevice()
{
    const std::vector<CDirect3DAdapter>& adapters = GetAdapters();
    const CDirect3DAdapter* adapter = adapters.empty() ? nullptr : &adapters.front();
    const CDirect3DDeviceType* type = nullptr;
    // Stops at the first hardware type. An empty adapter list skips the loop, so it ends in the
    // exception below just as an adapter without such a type does, before the current selection
    // changes.
    for (size_t i = 0; adapter != nullptr && i < adapter->deviceTypes.size() && type == nullptr; ++i)
        if (adapter->deviceTypes[i].type == D3DDEVTYPE_HAL)
            type = &adapter->deviceTypes[i];
    if (type == nullptr)
        RaiseDirectXError("CDisplay::Initialize", D3DERR_NOTAVAILABLE);
    SetCurrentAdapter(adapter);
    SetCurrentDeviceType(type);
}

}  // namespace

void CDisplay::Initialize(const CDisplaySettings& settings)
{
    for (int32_t stage = 0; stage < CRenderStates::kStages; ++stage)
        SetTexCoordIndex(stage, stage);
    SelectDevice();
    SDisplayWindow& display = DisplayWindow();
    display.window.Create(settings, kCaption);
    SDisplayData& data = DisplayData();
    // Set only once Create has returned: if a first start throws, lists stays null and a later
    // SetMode runs the whole start-up again. It must also precede AttachDevice, whose vertex
    // buffer is given this pointer.
    data.lists = &display.device;
    data.settings = settings;
    // The size comes from the created back buffer, not from the settings, so the viewport fits
    // what the device really made.
    const D3DSURFACE_DESC& back = display.device.Device()->GetBackBuffer()->Desc();
    AttachDevice(display.device.Device(), static_cast<int32_t>(back.width), static_cast<int32_t>(back.height));
}

void CDisplay::SetMode(const CDisplaySettings& settings)
{
    // A mode change before start-up is the start-up.
    if (DisplayData().lists == nullptr) {
        Initialize(settings);
        return;
    }
    SDisplayWindow& display = DisplayWindow();
    // Resources go before the window and device are re-created and return only afterwards;
    // settings are recorded once creation has succeeded, so an exception leaves the old ones in
    // place.
    display.device.ReleaseResources();
    SelectDevice();
    display.window.Create(settings, kCaption);
    DisplayData().settings = settings;
    display.device.RestoreResources();
}

void CDisplay::Shutdown()
{
    // Must come first, while the device that made the buffer still exists; the pointers are
    // cleared next, so that none outlives the device closed last.
    ReleaseImmediateBuffer();
    SDisplayData& data = DisplayData();
    data.device = nullptr;
    data.lists = nullptr;
    data.settings = CDisplaySettings();
    DisplayWindow().Close();
}

const CDisplaySettings& CDisplay::GetSettings() { return DisplayData().settings; }

bool CDisplay::IsActive() { return DisplayWindow().window.IsActive(); }

CDirect3DDevice* CDisplay::GetDevice() { return DisplayData().lists; }

Platform::WindowHandle CDisplay::GetWindowHandle() { return DisplayWindow().window.GetHandle(); }

uint32_t CDisplay::GetAvailableTextureMemory()
{
    CRenderDevice* device = DisplayData().device;
    return device != nullptr ? device->GetAvailableTextureMem() : 0;
}

void CDisplay::Present()
{
    if (CDirect3DDevice* device = DisplayData().lists)
        device->Present();
}

void CDisplay::SetGammaRamp(const D3DGAMMARAMP& ramp)
{
    if (CDirect3DDevice* device = DisplayData().lists)
        device->SetGammaRamp(ramp);
    else if (CRenderDevice* attached = DisplayData().device)
        attached->SetGammaRamp(ramp);
}

void CDisplay::AttachDevice(CRenderDevice* device, int32_t width, int32_t height)
{
    SDisplayData& data = DisplayData();
    for (int32_t stage = 0; stage < CRenderStates::kStages; ++stage)
        SetTexCoordIndex(stage, stage);
    // The old buffer is dropped while data.device still names the previous device; the new one
    // must be stored before CreateVertexBuffer, which reads it.
    ReleaseImmediateBuffer();
    data.device = device;
    if (device == nullptr)
        return;
    data.defaultBuffer = CreateVertexBuffer(kImmediateVertices, kImmediateFormat, kDynamicBuffer);
    if (data.defaultBuffer != nullptr)
        data.defaultBuffer->AddRef();
    data.currentBuffer = data.defaultBuffer;
    // Right and bottom are the last pixel, not the size: 640 by 480 gives 0, 0, 639, 479.
    SetViewport(CViewport(0, 0, width - 1, height - 1));
    const uint32_t black = 0;
    Clear(3, &black, 1.0f, 0);
}

CRenderDevice* CDisplay::GetRenderDevice() { return DisplayData().device; }

int32_t CDisplay::BeginScene()
{
    CRenderDevice* device = DisplayData().device;
    return device != nullptr ? device->BeginScene() : D3DERR_INVALIDCALL;
}

int32_t CDisplay::EndScene()
{
    CRenderDevice* device = DisplayData().device;
    return device != nullptr ? device->EndScene() : D3DERR_INVALIDCALL;
}

CVertexBuffer* CDisplay::CreateVertexBuffer(uint32_t vertexCount, const CVertexFormat& format, uint32_t flags)
{
    CRenderDevice* device = DisplayData().device;
    if (device == nullptr)
        return nullptr;
    CDirect3DDevice* lists = DisplayData().lists;
    // nothrow turns only a failed allocation of the object itself into null; an exception from a
    // constructor still reaches the caller. lists is null when a device was attached without
    // Initialize.
    if (flags & kDynamicBuffer)
        return new (std::nothrow) CDirect3DDynamicVertexBuffer(kDynamicRing, vertexCount, format, flags, *device, lists);
    return new (std::nothrow) CDirect3DStaticVertexBuffer(vertexCount, format, flags, *device, lists);
}

CIndexBuffer* CDisplay::CreateIndexBuffer(uint32_t indexCount, uint32_t flags)
{
    CRenderDevice* device = DisplayData().device;
    if (device == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3DIndexBuffer(indexCount, flags, *device, DisplayData().lists);
}
