#pragma once
#include <cstdint>

#include "framework/ReferenceCountedObject.h"

// A vertex shader holder: its four creation values, kept in their order.
class CVertexShader : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CVertexShader() override = 0;
    uint32_t CreationValue(int index) const { return m_creation[index]; }

protected:
    CVertexShader(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : m_creation{a, b, c, d} {}

private:
    uint32_t m_creation[4];
};
