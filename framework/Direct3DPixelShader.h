#pragma once
#include <vector>

#include "framework/PixelShader.h"

class CRenderDevice;

// A pixel shader holder: the device and an empty function code.
class CDirect3DPixelShader : public CPixelShader {
    ONDREL_DECLARE_CLASS()

public:
    explicit CDirect3DPixelShader(CRenderDevice* device) : m_device(device) {}

    CRenderDevice* Device() const { return m_device; }
    const std::vector<uint8_t>& FunctionCode() const { return m_functionCode; }

private:
    CRenderDevice* m_device;
    std::vector<uint8_t> m_functionCode;
};
