#pragma once
#include <cstdint>

#include "framework/Object.h"

// An object that destroys itself when its last holder lets it go. It starts
// with no reference: whoever keeps it takes the first one.
class CReferenceCountedObject : public CObject {
    ONDREL_DECLARE_CLASS()

    CReferenceCountedObject(const CReferenceCountedObject&) = delete;
    CReferenceCountedObject& operator=(const CReferenceCountedObject&) = delete;
    void AddRef() { ++m_references; }
    // Destroys the object when this was the last reference.
    void Release()
    {
        if (m_references-- == 1)
            delete this;
    }
    int32_t ReferenceCount() const { return m_references; }
    ~CReferenceCountedObject() override = 0;

protected:
    CReferenceCountedObject() = default;

private:
    int32_t m_references = 0;
};
