#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/DbUV.h"
#include "framework/3DVector.h"
#include "framework/Quaternion.h"

// A node of a scene database's hierarchy; children name it as their parent.
struct DbNodeRecord {
    std::string name;
    std::string meshName;  // key of the mesh it places; empty for none
    std::string parentName;  // empty for a root
    std::vector<std::string> extraNames;  // not stored in the file
    std::string kindName;  // "skeleton" marks a node of a skeleton
    CQuaternion rotation;
    C3DVector extraVector;  // not stored in the file
    C3DVector position;
    float scale = 1.0f;
    uint32_t type = 0;  // 1: a skeleton node
    std::vector<uint32_t> valueList;
    std::vector<DbUV> pairList;
    std::vector<std::string> stringList;
    std::vector<uint16_t> shortList;

    bool operator==(const DbNodeRecord&) const = default;

    bool IsSkeletonNode() const { return type == 1 || kindName == "skeleton"; }
};
