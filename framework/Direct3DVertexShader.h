#pragma once
#include "framework/VertexShader.h"

class CRenderDevice;

// A vertex shader holder: its creation values and the device, no program.
class CDirect3DVertexShader : public CVertexShader {
    ONDREL_DECLARE_CLASS()

public:
    CDirect3DVertexShader(uint32_t a, uint32_t b, uint32_t c, uint32_t d, CRenderDevice* device)
        : CVertexShader(a, b, c, d), m_device(device)
    {
    }

    CRenderDevice* Device() const { return m_device; }

private:
    CRenderDevice* m_device;
};
