#pragma once
#include <cstdint>
#include <string>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// A light of a scene database; its placement is in world space. Colours are
// 0xAARRGGBB.
struct DbLightRecord {
    std::string name;
    std::string extraName;  // kept and written back
    CQuaternion rotation;
    C3DVector position;
    uint32_t ambient = 0;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float coneAngle = 0.0f;  // radians
    float intensity = 0.0f;
    uint32_t flags = 0;

    bool operator==(const DbLightRecord&) const = default;
};
