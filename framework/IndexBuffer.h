#pragma once
#include <cstdint>

#include "framework/ReferenceCountedObject.h"

class CDeviceBuffer;

// 16-bit indices. GetData is valid between Lock and Unlock.
class CIndexBuffer : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CIndexBuffer() override = 0;

    // Makes the whole buffer accessible.
    virtual int32_t Lock(uint32_t unused) = 0;
    virtual void* GetData() = 0;
    virtual int32_t Unlock() = 0;
    virtual CDeviceBuffer* DeviceBuffer() const = 0;

    // Copies count indices to the start of the buffer; more than the buffer
    // holds is refused.
    int32_t SetIndices(const uint16_t* indices, uint32_t count);

    uint32_t IndexCount() const { return m_indexCount; }
    uint32_t Flags() const { return m_flags; }

protected:
    CIndexBuffer(uint32_t indexCount, uint32_t flags) : m_indexCount(indexCount), m_flags(flags) {}

private:
    uint32_t m_indexCount;
    uint32_t m_flags;
};
