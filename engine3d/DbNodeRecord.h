#pragma once
#include <cstdint>
#include <string>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// A node of a scene database's hierarchy.
struct DbNodeRecord {
    std::string name;
    std::string kindName;
    std::string meshName;
    std::string parentName;  // empty for a root
    CQuaternion rotation;
    C3DVector position;
    float scale = 1.0f;
    uint32_t type = 0;
};
