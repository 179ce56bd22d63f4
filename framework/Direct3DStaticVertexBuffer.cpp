/*
 * Keeps vertices in one device buffer that the processor reaches through a lock. Create derives
 * usage and pool from the flags and the vertex format. Lock stores the mapped address and its
 * offset, GetVertex and SetVertex find their vertex through them, and Unlock clears the address. A
 * dynamic buffer also enters the device's lists, where it stays until its destructor.
 */
#include "framework/Direct3DStaticVertexBuffer.h"

#include "framework/Direct3DDevice.h"
#include "framework/DirectXError.h"
#include "framework/RenderDevice.h"

ONDREL_DEFINE_CLASS(CDirect3DStaticVertexBuffer, CDirect3DVertexBuffer);

CDirect3DStaticVertexBuffer::CDirect3DStaticVertexBuffer(uint32_t vertexCount, const CVertexFormat& format,
                                                         uint32_t flags, CRenderDevice& device,
                                                         CDirect3DDevice* lists)
    : CDirect3DVertexBuffer(vertexCount, format, flags), m_device(device)
{
    // The buffer is made before it enters the list: if Create raises, no destructor runs to take
    // it out again.
    Create();
    if (lists != nullptr && (flags & 0x100)) {
        m_lists = lists;
        m_lists->AddStaticVertexBuffer(this);
    }
}

CDirect3DStaticVertexBuffer::~CDirect3DStaticVertexBuffer()
{
    if (m_lists != nullptr)
        m_lists->RemoveStaticVertexBuffer(this);
    ReleaseDeviceBuffer();
}

void CDirect3DStaticVertexBuffer::Create()
{
    // A buffer that still exists is kept, so a new one is made only after ReleaseDeviceBuffer.
    if (m_buffer)
        return;
    m_fvf = ToFVF(Format());
    const bool dynamic = (Flags() & 0x100) != 0;
    const bool blended = Format().BlendCount() != 0;
    uint32_t usage = D3DUSAGE_WRITEONLY;
    if (blended)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (dynamic)
        usage |= D3DUSAGE_DYNAMIC;
    // The dynamic flag wins over blending: a dynamic blended buffer goes to the default pool and
    // keeps the software processing usage.
    const D3DPOOL pool = dynamic ? D3DPOOL_DEFAULT : blended ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
    const uint64_t length = uint64_t{VertexSize()} * VertexCount();
    // The length is computed in 64 bits, and one beyond 32 bits is refused, since the cast would
    // cut it down to a buffer too small for its vertices.
    const int32_t result = length > UINT32_MAX
                               ? D3DERR_OUTOFVIDEOMEMORY
                               : m_device.CreateVertexBuffer(static_cast<uint32_t>(length), usage, m_fvf, pool, &m_buffer);
    if (result != D3D_OK)
        RaiseDirectXError("CDirect3DStaticVertexBuffer::Reset", result);
}

void CDirect3DStaticVertexBuffer::ReleaseDeviceBuffer()
{
    m_data = nullptr;
    m_buffer.reset();
}

int32_t CDirect3DStaticVertexBuffer::Lock(uint32_t size, uint32_t offset, uint32_t)
{
    if (!m_buffer)
        return D3DERR_INVALIDCALL;
    void* data = nullptr;
    const uint32_t flags = (Flags() & 0x100) ? uint32_t{D3DLOCK_DISCARD} : 0u;
    const int32_t result = m_buffer->Lock(offset, size, &data, flags);
    // A refused lock leaves the stored address and offset as they were.
    if (result == D3D_OK) {
        m_data = static_cast<uint8_t*>(data);
        m_lockedOffset = offset;
    }
    return result;
}

int32_t CDirect3DStaticVertexBuffer::Unlock()
{
    if (!m_buffer)
        return D3DERR_INVALIDCALL;
    m_data = nullptr;
    return m_buffer->Unlock();
}

// Vertices are addressed from the start of the buffer whatever the lock's
// offset, and never outside the locked range.
uint8_t* CDirect3DStaticVertexBuffer::VertexAddress(uint32_t index) const
{
    if (m_data == nullptr || index >= VertexCount())
        return nullptr;
    // With 32-byte vertices and a lock at offset 64, index 3 starts at byte 96 and is found at
    // m_data + 32, while index 1 starts at byte 32, before the lock, and gives null.
    const uint64_t position = uint64_t{index} * VertexSize();
    if (position < m_lockedOffset || position + VertexSize() > m_buffer->Length())
        return nullptr;
    return m_data + (position - m_lockedOffset);
}

CVertex& CDirect3DStaticVertexBuffer::GetVertex(CVertex& vertex, uint32_t index)
{
    // A vertex that cannot be reached reads as a default one; SetVertex drops its write in the
    // same case.
    const uint8_t* address = VertexAddress(index);
    vertex = address != nullptr ? Format().Unpack(address) : CVertex();
    return vertex;
}

void CDirect3DStaticVertexBuffer::SetVertex(uint32_t index, const CVertex& vertex)
{
    if (uint8_t* address = VertexAddress(index))
        Format().Pack(vertex, address);
}
