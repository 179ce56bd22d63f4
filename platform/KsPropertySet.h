#pragma once
#include <cstdint>

#include "platform/DirectSoundTypes.h"

namespace Platform {

class CDirectSoundBuffer;

// The property set of a buffer. No property set is supported here (the
// reverb sets included): queries answer no support, Get and Set fail.
class CKsPropertySet {
public:
    explicit CKsPropertySet(CDirectSoundBuffer* buffer) : m_buffer(buffer) {}
    uint32_t AddRef();
    uint32_t Release();

    HRESULT Get(const GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data,
                uint32_t length, uint32_t* returned);
    HRESULT Set(const GUID& set, uint32_t id, void* instanceData, uint32_t instanceLength, void* data,
                uint32_t length);
    HRESULT QuerySupport(const GUID& set, uint32_t id, uint32_t* support);

private:
    CDirectSoundBuffer* m_buffer;
};

}  // namespace Platform
