#pragma once
#include <vector>

#include "framework/Direct3DStaticVertexBuffer.h"

// A ring of static buffers used in turn: every lock moves to the next one, so
// the device may still draw from the others.
class CDirect3DDynamicVertexBuffer : public CDirect3DVertexBuffer {
    ONDREL_DECLARE_CLASS()

public:
    CDirect3DDynamicVertexBuffer(uint32_t ringSize, uint32_t vertexCount, const CVertexFormat& format, uint32_t flags,
                                 CRenderDevice& device, CDirect3DDevice* lists = nullptr);
    ~CDirect3DDynamicVertexBuffer() override;

    int32_t Lock(uint32_t size, uint32_t offset, uint32_t unused) override;
    CVertex& GetVertex(CVertex& vertex, uint32_t index) override { return Current().GetVertex(vertex, index); }
    void SetVertex(uint32_t index, const CVertex& vertex) override { Current().SetVertex(index, vertex); }
    void* GetData() override { return Current().GetData(); }
    int32_t Unlock() override { return Current().Unlock(); }
    CDeviceBuffer* DeviceBuffer() const override { return Current().DeviceBuffer(); }
    uint32_t FVF() const override { return Current().FVF(); }

private:
    CDirect3DStaticVertexBuffer& Current() const { return *m_ring[m_current]; }

    std::vector<CDirect3DStaticVertexBuffer*> m_ring;  // one counted reference each
    size_t m_current = 0;
};
