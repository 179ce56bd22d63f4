/*
 * Buffer contents live in m_bytes, and the OpenGL buffer is a copy brought up to date by Unlock.
 * Lock hands out a pointer into m_bytes and records the range and flags that Unlock needs, so the
 * two must be paired, one lock at a time.
 */
#include "platform/GLBuffer.h"

#include <algorithm>
#include <cstring>

namespace Platform {

CGLBuffer::CGLBuffer(CGLContextPtr context, uint32_t length) : m_context(std::move(context)), m_bytes(length)
{
    m_context->MakeCurrent();
    glGenBuffers(1, &m_name);
    // The copy-write binding leaves the vertex array's bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

CGLBuffer::~CGLBuffer()
{
    // Without a current context the OpenGL name is left alone, as it went with the context.
    if (!m_context->MakeCurrent())
        return;
    m_context->Forget(this);
    glDeleteBuffers(1, &m_name);
}

int32_t CGLBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (m_locked || offset > m_bytes.size())
        return D3DERR_INVALIDCALL;
    // Cannot wrap, because offset was checked against the size above. A size of 0 means the rest:
    // offset 40 in 100 bytes locks 60.
    const uint32_t available = static_cast<uint32_t>(m_bytes.size()) - offset;
    if (size == 0)
        size = available;
    if (size > available)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

int32_t CGLBuffer::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    // Cleared before the early return, so a read-only lock or a lost context still ends the lock.
    m_locked = false;
    if ((m_lockFlags & D3DLOCK_READONLY) || !m_context->MakeCurrent())
        return D3D_OK;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    // A discarded whole buffer gets fresh storage, so draws still reading the
    // old contents do not wait.
    if ((m_lockFlags & D3DLOCK_DISCARD) && m_lockSize == m_bytes.size())
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_bytes.size()), m_bytes.data(), GL_DYNAMIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, m_lockOffset, m_lockSize, m_bytes.data() + m_lockOffset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return D3D_OK;
}

// The caller keeps the range inside the buffer; a count of 0 gives 0.
uint16_t CGLBuffer::MaxIndex(uint32_t first, uint32_t count) const
{
    uint16_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t index;
        std::memcpy(&index, m_bytes.data() + size_t(first + i) * 2, 2);
        largest = std::max(largest, index);
    }
    return largest;
}

}  // namespace Platform
