/*
 * Copies surface descriptions and fills them from database records. Plain assignment leaves the
 * target's texture pointer as it was, and CopyWithTexture sets it in a second step. The copy
 * constructor goes through assignment, so its result starts with a null texture.
 */
#include "views3d/Material.h"

#include "engine3d/SceneTexture.h"
#include "framework/FloatToInt.h"

namespace {

constexpr float kOpacityScale = 127.5f;

}  // namespace

CMaterial::CMaterial(const CMaterial& other) { *this = other; }

CMaterial& CMaterial::operator=(const CMaterial& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    diffuse = other.diffuse;
    specular = other.specular;
    ambient = other.ambient;
    emissive = other.emissive;
    power = other.power;
    factor = other.factor;
    flags = other.flags;
    opacity = other.opacity;
    return *this;
}

void CMaterial::CopyWithTexture(CMaterial& target, const CMaterial& source)
{
    target = source;
    target.texture = source.texture;
}

void CMaterial::FromDbMaterial(const DbMaterialRecord& record, CMaterial& material,
                               const std::map<std::string, Scene3D::C3DTexture>& textures)
{
    material.name = record.name;
    material.ambient = CColor::FromARGB(record.colour0);
    material.diffuse = CColor::FromARGB(record.colour1);
    material.emissive = CColor::FromARGB(record.colour2);
    material.specular = CColor::FromARGB(record.colour3);
    const float opaque = 1.0f - record.transparency;
    // Replaces the alpha that came with colour1; a transparency of 0.25 gives alpha 0.75.
    material.diffuse.a = opaque;
    // A transparency out of 0..1 or not a number still gives a number.
    material.opacity = FloatToInt<int32_t>(opaque * kOpacityScale);
    material.factor = record.factor;
    material.power = record.power;
    material.flags = record.flags & ~kFileHighBits;
    // Tests the record, since material.flags has already lost these bits: 0x20000001 ends as 0x41.
    if (record.flags & kFileHighBits)
        material.flags |= kHighBitsSet;
    const auto found = textures.find(record.textureName);
    // Points into the map's own node, so the entry must outlive the material's use of it.
    material.texture = found == textures.end() ? nullptr : &found->second;
}
