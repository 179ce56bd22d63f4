/*
 * Fills an index buffer through the lock, data and unlock operations that derived classes supply,
 * and passes their result codes back to the caller.
 */
#include "framework/IndexBuffer.h"

#include <cstring>

#include "framework/DeviceTypes.h"
#include "framework/Log.h"

ONDREL_DEFINE_CLASS(CIndexBuffer, CReferenceCountedObject);

// A pure virtual destructor still needs a body, because derived destructors call it.
CIndexBuffer::~CIndexBuffer() = default;

int32_t CIndexBuffer::SetIndices(const uint16_t* indices, uint32_t count)
{
    if (count > m_indexCount) {
        LogMessage("Erreur( CIndexBuffer \\ SetIndices ) : %u indices pour un tampon de %u !\n", count, m_indexCount);
        return D3DERR_INVALIDCALL;
    }
    const int32_t locked = Lock(0);
    if (locked != D3D_OK)
        return locked;
    std::memcpy(GetData(), indices, size_t{count} * sizeof(uint16_t));
    return Unlock();
}
