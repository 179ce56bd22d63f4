/*
 * Answers property-set calls on a sound buffer with "unsupported" and leaves reference counting to
 * that buffer.
 */
#include "platform/KsPropertySet.h"

#include "platform/DirectSoundBuffer.h"

namespace Platform {

// The object has no count of its own; its references keep the buffer's count up.
uint32_t CKsPropertySet::AddRef() { return m_buffer->AddRef(); }
uint32_t CKsPropertySet::Release() { return m_buffer->Release(); }

HRESULT CKsPropertySet::Get(const GUID&, uint32_t, void*, uint32_t, void*, uint32_t, uint32_t* returned)
{
    if (returned)
        *returned = 0;
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT CKsPropertySet::Set(const GUID&, uint32_t, void*, uint32_t, void*, uint32_t)
{
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT CKsPropertySet::QuerySupport(const GUID&, uint32_t, uint32_t* support)
{
    // Support flags of 0 with S_OK mean the query worked and found nothing.
    if (!support)
        return DSERR_INVALIDPARAM;
    *support = 0;
    return S_OK;
}

}  // namespace Platform
