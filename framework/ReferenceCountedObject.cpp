/*
 * Supplies the destructor body that derived destructors call despite its pure declaration.
 */
#include "framework/ReferenceCountedObject.h"

CReferenceCountedObject::~CReferenceCountedObject() = default;

ONDREL_DEFINE_CLASS(CReferenceCountedObject, CObject);
