#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine3d/DbMaterialRecord.h"
#include "framework/Color.h"

namespace Scene3D {
struct C3DTexture;
}

// The engine's surface description: the renderer's four colours and power,
// the .db material's flags and factor, an opacity of 0..127 and the texture
// of its owner (not owned). Copying copies everything but the texture.
class CMaterial {
public:
    // Bits of flags beyond the .db ones.
    enum : uint32_t {
        kFileHighBits = 0x70000000,  // folded into kHighBitsSet, not kept
        kHighBitsSet = 0x40,
        kPerDrawCopy = 0x1000000,
    };
    static constexpr int32_t kOpaque = 127;

    CMaterial() = default;
    CMaterial(const CMaterial& other);
    CMaterial& operator=(const CMaterial& other);
    // Every field, the texture reference included.
    static void CopyWithTexture(CMaterial& target, const CMaterial& source);

    void SetDiffuse(float r, float g, float b, float a) { diffuse = CColor(r, g, b, a); }
    void SetSpecular(float r, float g, float b, float a) { specular = CColor(r, g, b, a); }
    void SetAmbient(float r, float g, float b, float a) { ambient = CColor(r, g, b, a); }
    void SetEmissive(float r, float g, float b, float a) { emissive = CColor(r, g, b, a); }

    // Fills material from a .db material; its texture is the entry of
    // textures named by the record's texture file, null when there is none.
    static void FromDbMaterial(const DbMaterialRecord& record, CMaterial& material,
                               const std::map<std::string, Scene3D::C3DTexture>& textures);

    std::string name;
    CColor diffuse;  // its alpha is the opacity, 1 - transparency
    CColor specular;
    CColor ambient;
    CColor emissive;
    float power = 0.0f;
    float factor = 0.0f;
    uint32_t flags = 0;
    int32_t opacity = kOpaque;
    const Scene3D::C3DTexture* texture = nullptr;
};
