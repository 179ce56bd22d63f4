#include "framework/Display.h"

#include <new>

#include "framework/Direct3DDynamicVertexBuffer.h"
#include "framework/Direct3DIndexBuffer.h"
#include "framework/Direct3DStaticVertexBuffer.h"
#include "framework/DisplayData.h"
#include "framework/RenderDevice.h"

namespace {

constexpr uint32_t kImmediateVertices = 32;
constexpr CVertexFormat kImmediateFormat(kVertexPosition | kVertexNormal | kVertexDiffuse, 2);
constexpr uint32_t kDynamicRing = 3;

}  // namespace

void CDisplay::AttachDevice(CRenderDevice* device, int32_t width, int32_t height)
{
    SDisplayData& data = DisplayData();
    for (int32_t stage = 0; stage < CRenderStates::kStages; ++stage)
        SetTexCoordIndex(stage, stage);
    ReleaseImmediateBuffer();
    data.device = device;
    if (device == nullptr)
        return;
    data.defaultBuffer = CreateVertexBuffer(kImmediateVertices, kImmediateFormat, kDynamicBuffer);
    if (data.defaultBuffer != nullptr)
        data.defaultBuffer->AddRef();
    data.currentBuffer = data.defaultBuffer;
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
    if (flags & kDynamicBuffer)
        return new (std::nothrow) CDirect3DDynamicVertexBuffer(kDynamicRing, vertexCount, format, flags, *device);
    return new (std::nothrow) CDirect3DStaticVertexBuffer(vertexCount, format, flags, *device);
}

CIndexBuffer* CDisplay::CreateIndexBuffer(uint32_t indexCount, uint32_t flags)
{
    CRenderDevice* device = DisplayData().device;
    if (device == nullptr)
        return nullptr;
    return new (std::nothrow) CDirect3DIndexBuffer(indexCount, flags, *device);
}
