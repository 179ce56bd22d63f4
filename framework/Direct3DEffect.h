#pragma once
#include "framework/Effect.h"

class CDirect3DDevice;

// An effect holder registered with the device; it has no device effect, so
// drawing with it draws nothing, and the device's reset notices find nothing
// to do.
class CDirect3DEffect : public CEffect {
    ONDREL_DECLARE_CLASS()

public:
    explicit CDirect3DEffect(CDirect3DDevice& device);
    ~CDirect3DEffect() override;

    void OnLostDevice() {}
    void OnResetDevice() {}
    void ReleaseEffect() {}

private:
    CDirect3DDevice& m_device;
};
