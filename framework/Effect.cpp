/*
 * Supplies the pure virtual destructor's body, which derived destructors still call.
 */
#include "framework/Effect.h"

ONDREL_DEFINE_CLASS(CEffect, CReferenceCountedObject);

CEffect::~CEffect() = default;
