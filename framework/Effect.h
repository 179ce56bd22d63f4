#pragma once
#include <string>
#include <vector>

#include "framework/ReferenceCountedObject.h"

class CDeviceEffect;

// An effect: the names it owns, and the device's effect object that draws it
// (none in the base: an effect without one draws nothing).
class CEffect : public CReferenceCountedObject {
    ONDREL_DECLARE_CLASS()

public:
    ~CEffect() override = 0;
    virtual CDeviceEffect* DeviceEffect() const { return nullptr; }
    std::vector<std::string>& Names() { return m_names; }

protected:
    CEffect() = default;

private:
    std::vector<std::string> m_names;
};
