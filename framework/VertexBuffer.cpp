/*
 * Copies runs of generic vertices into and out of a vertex buffer, on top of the locking and
 * packing that derived classes supply. Both copies check the range, lock the whole buffer, go
 * vertex by vertex and return the result of Unlock.
 */
#include "framework/VertexBuffer.h"

#include "framework/DeviceTypes.h"
#include "framework/Log.h"

ONDREL_DEFINE_CLASS(CVertexBuffer, CReferenceCountedObject);

CVertexBuffer::CVertexBuffer(uint32_t vertexCount, const CVertexFormat& format, uint32_t flags)
    : m_vertexCount(vertexCount), m_vertexSize(format.VertexSize()), m_format(format), m_flags(flags)
{
}

CVertexBuffer::~CVertexBuffer() = default;

bool CVertexBuffer::HoldsRange(uint32_t count, uint32_t first, const char* method) const
{
    // Subtracting avoids first + count, which could wrap round. In a buffer of 100, first 90 with
    // count 20 fails as 20 > 10; first 100 with count 0 passes.
    if (first <= m_vertexCount && count <= m_vertexCount - first)
        return true;
    LogMessage("Erreur( CVertexBuffer \\ %s ) : sommets %u a %u hors du tampon de %u !\n", method, first,
               first + count, m_vertexCount);
    return false;
}

// The whole buffer is locked: vertex i always lies at i times the vertex size
// from the locked address.
int32_t CVertexBuffer::SetVertices(const CVertex* vertices, uint32_t count, uint32_t first)
{
    if (!HoldsRange(count, first, "SetVertices"))
        return D3DERR_INVALIDCALL;
    const int32_t locked = Lock(0, 0, 0);
    // The lock was not obtained, so Unlock must not be called.
    if (locked != D3D_OK)
        return locked;
    for (uint32_t i = 0; i < count; ++i)
        SetVertex(first + i, vertices[i]);
    return Unlock();
}

int32_t CVertexBuffer::GetVertices(CVertex* vertices, uint32_t count, uint32_t first)
{
    if (!HoldsRange(count, first, "GetVertices"))
        return D3DERR_INVALIDCALL;
    const int32_t locked = Lock(0, 0, 0);
    if (locked != D3D_OK)
        return locked;
    for (uint32_t i = 0; i < count; ++i)
        GetVertex(vertices[i], first + i);
    return Unlock();
}
