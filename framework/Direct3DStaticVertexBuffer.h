#pragma once
#include <memory>

#include "framework/Direct3DVertexBuffer.h"

class CRenderDevice;
class CDirect3DDevice;

// One device vertex buffer in the packed layout of its vertex format. With
// the dynamic flag (0x100) it lives in the device's default pool and every
// lock discards its contents.
class CDirect3DStaticVertexBuffer : public CDirect3DVertexBuffer {
    ONDREL_DECLARE_CLASS()

public:
    // A device failure raises Ondrel::CDirectXException. A dynamic buffer
    // enters the reset lists of lists, when given.
    CDirect3DStaticVertexBuffer(uint32_t vertexCount, const CVertexFormat& format, uint32_t flags,
                                CRenderDevice& device, CDirect3DDevice* lists = nullptr);
    ~CDirect3DStaticVertexBuffer() override;

    // Makes the device buffer (after construction and after a device reset).
    void Create();
    // Gives back the device buffer (before a device reset and at destruction).
    void ReleaseDeviceBuffer();

    int32_t Lock(uint32_t size, uint32_t offset, uint32_t unused) override;
    CVertex& GetVertex(CVertex& vertex, uint32_t index) override;
    void SetVertex(uint32_t index, const CVertex& vertex) override;
    void* GetData() override { return m_data; }
    int32_t Unlock() override;
    CDeviceBuffer* DeviceBuffer() const override { return m_buffer.get(); }
    uint32_t FVF() const override { return m_fvf; }

private:
    // Address of a vertex of the locked buffer, null outside it.
    uint8_t* VertexAddress(uint32_t index) const;

    CRenderDevice& m_device;
    CDirect3DDevice* m_lists = nullptr;
    std::unique_ptr<CDeviceBuffer> m_buffer;
    uint32_t m_fvf = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_lockedOffset = 0;
};
