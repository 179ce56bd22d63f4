/*
 * Creates, locks and releases a device buffer of 16-bit indices. Buffers with flag 1 sit in the
 * default pool and, when given a device, join its list to be released and re-created around a
 * reset; while released, Lock and Unlock return D3DERR_INVALIDCALL.
 */
#include "framework/Direct3DIndexBuffer.h"

#include "framework/Direct3DDevice.h"
#include "framework/DirectXError.h"
#include "framework/RenderDevice.h"

ONDREL_DEFINE_CLASS(CDirect3DIndexBuffer, CIndexBuffer);

CDirect3DIndexBuffer::CDirect3DIndexBuffer(uint32_t indexCount, uint32_t flags, CRenderDevice& device,
                                           CDirect3DDevice* lists)
    : CIndexBuffer(indexCount, flags), m_device(device)
{
    Create();
    if (lists != nullptr && (flags & 1)) {
        m_lists = lists;
        m_lists->AddIndexBuffer(this);
    }
}

CDirect3DIndexBuffer::~CDirect3DIndexBuffer()
{
    if (m_lists != nullptr)
        m_lists->RemoveIndexBuffer(this);
    ReleaseDeviceBuffer();
}

void CDirect3DIndexBuffer::Create()
{
    if (m_buffer)
        return;
    const D3DPOOL pool = (Flags() & 1) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    // Two bytes per index, computed in 64 bits: 2147483648 indices would need 4294967296 bytes,
    // which would wrap to 0 in 32 bits and is refused instead.
    const uint64_t length = uint64_t{IndexCount()} * 2;
    const int32_t result = length > UINT32_MAX ? D3DERR_OUTOFVIDEOMEMORY
                                               : m_device.CreateIndexBuffer(static_cast<uint32_t>(length),
                                                                            D3DUSAGE_SOFTWAREPROCESSING, pool, &m_buffer);
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DIndexBuffer::Reset", result);
}

void CDirect3DIndexBuffer::ReleaseDeviceBuffer()
{
    m_data = nullptr;
    m_buffer.reset();
}

int32_t CDirect3DIndexBuffer::Lock(uint32_t)
{
    if (!m_buffer)
        return D3DERR_INVALIDCALL;
    // The size cannot wrap here, as Create refused longer buffers. The parameter is ignored and
    // the whole buffer is locked.
    return m_buffer->Lock(0, IndexCount() * 2, &m_data, 0);
}

int32_t CDirect3DIndexBuffer::Unlock()
{
    if (!m_buffer)
        return D3DERR_INVALIDCALL;
    m_data = nullptr;
    return m_buffer->Unlock();
}
