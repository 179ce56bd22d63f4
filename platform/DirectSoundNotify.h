#pragma once
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundBuffer;

// Position notifications of a buffer made with DSBCAPS_CTRLPOSITIONNOTIFY:
// each event is signalled once per pass as the play cursor passes its
// offset, in order of offset; DSBPN_OFFSETSTOP when the buffer stops.
class CDirectSoundNotify {
public:
    explicit CDirectSoundNotify(CDirectSoundBuffer* buffer) : m_buffer(buffer) {}
    uint32_t AddRef();
    uint32_t Release();
    // Only while the buffer is stopped; count 0 removes them.
    HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions);

private:
    CDirectSoundBuffer* m_buffer;
};

}  // namespace Platform
