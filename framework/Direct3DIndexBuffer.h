#pragma once
#include <memory>

#include "framework/IndexBuffer.h"

class CRenderDevice;
class CDirect3DDevice;

// 16-bit indices on the device. Flags bit 0: in the default pool, made again
// after a device reset; otherwise managed by the device.
class CDirect3DIndexBuffer : public CIndexBuffer {
    ONDREL_DECLARE_CLASS()

public:
    // A device failure raises Ondrel::CDirectXException.
    // A default-pool buffer enters the reset lists of lists, when given.
    CDirect3DIndexBuffer(uint32_t indexCount, uint32_t flags, CRenderDevice& device, CDirect3DDevice* lists = nullptr);
    ~CDirect3DIndexBuffer() override;

    void Create();
    // Gives back the device buffer (before a device reset and at destruction).
    void ReleaseDeviceBuffer();

    int32_t Lock(uint32_t unused) override;
    void* GetData() override { return m_data; }
    int32_t Unlock() override;
    CDeviceBuffer* DeviceBuffer() const override { return m_buffer.get(); }

private:
    CRenderDevice& m_device;
    CDirect3DDevice* m_lists = nullptr;
    std::unique_ptr<CDeviceBuffer> m_buffer;
    void* m_data = nullptr;
};
