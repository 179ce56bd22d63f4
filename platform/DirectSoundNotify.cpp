/*
 * Forwards reference counting and notification positions to the buffer this object points at, so a
 * reference taken here is one on that buffer.
 */
#include "platform/DirectSoundNotify.h"

#include "platform/DirectSoundBuffer.h"

namespace Platform {

uint32_t CDirectSoundNotify::AddRef() { return m_buffer->AddRef(); }
uint32_t CDirectSoundNotify::Release() { return m_buffer->Release(); }

HRESULT CDirectSoundNotify::SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions)
{
    return m_buffer->SetNotificationPositions(count, positions);
}

}  // namespace Platform
