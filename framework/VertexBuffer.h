#pragma once
#include <cstdint>

#include "framework/ReferenceCountedObject.h"
#include "framework/VertexFormat.h"

class CDeviceBuffer;

// Vertices in a packed layout, exchanged through generic vertices. SetVertex,
// GetVertex and GetData are valid between Lock and Unlock.
class CVertexBuffer : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CVertexBuffer() override = 0;

    // Size 0 with offset 0: the whole buffer, which is how the engine locks.
    virtual int32_t Lock(uint32_t size, uint32_t offset, uint32_t unused) = 0;
    // Unpacks vertex index of the locked buffer into vertex and returns it.
    virtual CVertex& GetVertex(CVertex& vertex, uint32_t index) = 0;
    virtual void SetVertex(uint32_t index, const CVertex& vertex) = 0;
    virtual void* GetData() = 0;
    virtual int32_t Unlock() = 0;
    // The device's view of the buffer, read by the draw path.
    virtual CDeviceBuffer* DeviceBuffer() const = 0;
    virtual uint32_t FVF() const = 0;

    // Writes or reads vertices first .. first + count - 1; a range past the
    // end of the buffer is refused whole.
    int32_t SetVertices(const CVertex* vertices, uint32_t count, uint32_t first);
    int32_t GetVertices(CVertex* vertices, uint32_t count, uint32_t first);

    uint32_t VertexCount() const { return m_vertexCount; }
    uint32_t VertexSize() const { return m_vertexSize; }
    const CVertexFormat& Format() const { return m_format; }
    uint32_t Flags() const { return m_flags; }

protected:
    CVertexBuffer(uint32_t vertexCount, const CVertexFormat& format, uint32_t flags);

private:
    bool HoldsRange(uint32_t count, uint32_t first, const char* method) const;

    uint32_t m_vertexCount;
    uint32_t m_vertexSize;
    CVertexFormat m_format;
    uint32_t m_flags;
};
