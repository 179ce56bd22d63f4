/*
 * Abstract reference-counted base; the pure virtual destructor leaves creation to derived classes.
 */
#pragma once
#include <cstdint>

#include "framework/ReferenceCountedObject.h"

// A pixel shader holder.
class CPixelShader : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CPixelShader() override = 0;

protected:
    CPixelShader() = default;
};
