#pragma once
#include <cstdint>
#include <string>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// A camera of a scene database; its placement is in world space.
struct DbCameraRecord {
    std::string name;
    std::string extraName;  // a fixed view reads its fog settings from it
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0.0f;  // radians
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    int32_t extraValue = 1;  // kept and written back

    bool operator==(const DbCameraRecord&) const = default;
};
