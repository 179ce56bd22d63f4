#pragma once
#include <epoxy/gl.h>

#include <vector>

#include "framework/RenderDevice.h"
#include "platform/GLContext.h"

namespace Platform {

// A vertex or index buffer: locks write a copy in memory, the unlock sends
// the locked range to OpenGL. The copy also lets the device check indices.
class CGLBuffer : public CDeviceBuffer {
public:
    CGLBuffer(CGLContextPtr context, uint32_t length);
    ~CGLBuffer() override;

    int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    int32_t Unlock() override;
    uint32_t Length() const override { return static_cast<uint32_t>(m_bytes.size()); }

    GLuint Name() const { return m_name; }
    const uint8_t* Bytes() const { return m_bytes.data(); }
    // The largest 16-bit index in [first, first + count).
    uint16_t MaxIndex(uint32_t first, uint32_t count) const;

private:
    CGLContextPtr m_context;
    std::vector<uint8_t> m_bytes;
    GLuint m_name = 0;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
    uint32_t m_lockFlags = 0;
};

}  // namespace Platform
