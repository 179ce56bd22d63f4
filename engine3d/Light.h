#pragma once
#include <cstdint>
#include <string>

#include "engine3d/DbLightRecord.h"
#include "framework/Color.h"
#include "framework/Frame.h"

// The engine's light: a kind word with attenuation bits, three colours,
// attenuation coefficients or ranges, a cone, the node that places it (its
// +z is the light's direction) and a name. Copied by value.
class CLight {
public:
    // Bits of kind.
    enum : uint32_t {
        kDirectional = 0x02,
        kPoint = 0x08,
        kSpot = 0x10,
        kConstantAttenuation = 0x1000,
        kLinearAttenuation = 0x2000,
        kQuadraticAttenuation = 0x4000,
        // Attenuation by an inner and an outer range (attenuation0, attenuation1).
        kRangeMode = 0x20000000,
    };

    // Fills light from a .db light record; attenuation values the record
    // does not give (a first value <= 0, negative others) keep light's own.
    static void FromDbLight(const DbLightRecord& record, CLight& light);
    // The attenuation factor at distance.
    static float Attenuation(const CLight& light, float distance);
    // Attenuation times the mean of the diffuse colour's largest and
    // smallest components.
    static float ShadowIntensity(const CLight& light, float distance);

    uint32_t kind = 1;
    CFrame node;
    CColor ambient;
    CColor diffuse;
    CColor specular;
    float attenuation0 = 1.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float coneAngle = 0.0f;  // radians: the outer cone
    float coneCos = 1.0f;
    float coneExponent = 1.0f;
    std::string name;
};
