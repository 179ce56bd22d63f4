/*
 * Builds CObject's single class record on first use and forces that use during static
 * initialisation.
 */
#include "framework/Object.h"

CObject::~CObject() = default;

CClassInfo& CObject::StaticClass()
{
    static CClassInfo info(nullptr, "CObject", sizeof(CObject), nullptr, nullptr);
    return info;
}
[[maybe_unused]] static const CClassInfo& s_registerCObject = CObject::StaticClass();
