#pragma once
#include "framework/ClassInfo.h"

// The root of the framework's object model: every object can name its
// run-time class.
class CObject {
public:
    static CClassInfo& StaticClass();
    virtual const CClassInfo* GetClass() const { return &StaticClass(); }
    virtual ~CObject() = 0;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The object as a T when its class is T or derives from T, else null.
template <typename T>
T* ClassCast(CObject* object)
{
    if (!object)
        return nullptr;
    const CClassInfo* actual = object->GetClass();
    const CClassInfo* target = &T::StaticClass();
    return actual == target || actual->IsDerivedFrom(target) ? static_cast<T*>(object) : nullptr;
}

template <typename T>
const T* ClassCast(const CObject* object)
{
    return ClassCast<T>(const_cast<CObject*>(object));
}
