/*
 * Hands out vertex memory in turn from a ring of static buffers. Lock moves to the next buffer,
 * and the other calls work on that same one until the next Lock, so filling, Unlock and drawing
 * belong between two locks.
 */
#include "framework/Direct3DDynamicVertexBuffer.h"

#include <algorithm>

ONDREL_DEFINE_CLASS(CDirect3DDynamicVertexBuffer, CDirect3DVertexBuffer);

CDirect3DDynamicVertexBuffer::CDirect3DDynamicVertexBuffer(uint32_t ringSize, uint32_t vertexCount,
                                                           const CVertexFormat& format, uint32_t flags,
                                                           CRenderDevice& device, CDirect3DDevice* lists)
    : CDirect3DVertexBuffer(vertexCount, format, flags)
{
    // At least one buffer is made, since Lock divides by the ring size.
    for (uint32_t i = 0; i < std::max(ringSize, 1u); ++i) {
        auto* buffer = new CDirect3DStaticVertexBuffer(vertexCount, format, flags, device, lists);
        buffer->AddRef();
        m_ring.push_back(buffer);
    }
}

CDirect3DDynamicVertexBuffer::~CDirect3DDynamicVertexBuffer()
{
    for (CDirect3DStaticVertexBuffer* buffer : m_ring)
        buffer->Release();
}

int32_t CDirect3DDynamicVertexBuffer::Lock(uint32_t size, uint32_t offset, uint32_t unused)
{
    // With three buffers, successive locks use 1, 2, 0, 1.
    m_current = (m_current + 1) % m_ring.size();
    return Current().Lock(size, offset, unused);
}
