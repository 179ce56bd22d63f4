#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>

#include "framework/Frame.h"

class CMaterial;
class CMesh;

// An object of a decor scene: a transform node with the hierarchy node's
// name and type, and the mesh it places (null without one) with the
// material of each of the mesh's groups.
class CDecorObject : public CFrame {
public:
    CDecorObject(const CMesh* objectMesh, std::span<const CMaterial* const> groupMaterials, CFrame& parent,
                 const std::string& objectName, const C3DVector& position, const CQuaternion& rotation, float scale,
                 uint32_t type)
        : CFrame(parent, position, rotation, scale), name(objectName), nodeType(type), mesh(objectMesh),
          materials(groupMaterials)
    {
    }

    std::string name;
    uint32_t nodeType = 0;
    const CMesh* mesh = nullptr;
    std::span<const CMaterial* const> materials;
};

// A root node and its objects in creation order, at addresses that never
// move, with the first object of each name.
struct CDecorObjectGroup {
    CDecorObjectGroup() = default;
    CDecorObjectGroup(const CDecorObjectGroup&) = delete;
    CDecorObjectGroup& operator=(const CDecorObjectGroup&) = delete;
    // The last made go first: a node never hands children to its parent, so
    // a deep chain goes in linear time.
    ~CDecorObjectGroup() { Clear(); }
    void Clear()
    {
        firstByName.clear();
        while (!objects.empty())
            objects.pop_back();
    }

    CFrame root;
    std::deque<CDecorObject> objects;
    std::unordered_map<std::string, CDecorObject*> firstByName;
};
