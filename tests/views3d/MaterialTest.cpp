/*
 * Checks how a database material record becomes a CMaterial: transparency, packed colours, flags,
 * factors and the texture looked up by name. The tests fill a DbMaterialRecord, convert it with
 * FromDbMaterial and compare fields, then compare plain copying with CopyWithTexture and look at a
 * default material.
 */
#include "engine3d/SceneTexture.h"
#include "views3d/Material.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MaterialTest, TransparencyGivesAlphaAndOpacity)
{
    struct Case {
        float transparency;
        float alpha;
        int32_t opacity;
    };
    // Opacity is (1 - transparency) * 127.5 with the fraction dropped, so 0.25 gives 95.625 and
    // then 95. Nothing is clamped: -100 gives 101 * 127.5 = 12877.5, hence 12877. A NaN must come
    // out as 0.
    const Case cases[] = {
        {0.0f, 1.0f, 127}, {0.25f, 0.75f, 95}, {0.5f, 0.5f, 63}, {1.0f, 0.0f, 0},
        {-100.0f, 101.0f, 12877}, {std::numeric_limits<float>::quiet_NaN(), -1.0f, 0},
    };
    for (const Case& c : cases) {
        DbMaterialRecord record;
        record.transparency = c.transparency;
        CMaterial material;
        CMaterial::FromDbMaterial(record, material, {});
        // A negative alpha in the table marks the NaN row, where equality could not hold.
        if (c.alpha >= 0.0f)
            EXPECT_EQ(material.diffuse.a, c.alpha) << c.transparency;
        EXPECT_EQ(material.opacity, c.opacity) << c.transparency;
    }
}

TEST(MaterialTest, ColoursFlagsFactorsAndTexture)
{
    DbMaterialRecord record;
    record.name = "Crate";
    // Packed as alpha, red, green, blue from the top byte: 0x80 / 255 is the 0.5019608 expected
    // below.
    record.colour0 = 0x80FF0000;
    record.colour1 = 0xFF00FF00;
    record.colour2 = 0xFF0000FF;
    record.colour3 = 0x00FFFFFF;
    record.power = 12.0f;
    record.factor = 0.5f;
    record.flags = 0x20000001;
    record.textureName = "crate.tga";
    std::map<std::string, Scene3D::C3DTexture> textures;
    textures["crate.tga"].name = "crate.tga";
    CMaterial material;
    CMaterial::FromDbMaterial(record, material, textures);
    EXPECT_EQ(material.name, "Crate");
    EXPECT_EQ(material.ambient, CColor(1, 0, 0, 0.5019608f));
    EXPECT_EQ(material.diffuse, CColor(0, 1, 0, 1));
    EXPECT_EQ(material.emissive, CColor(0, 0, 1, 1));
    EXPECT_EQ(material.specular, CColor(1, 1, 1, 0));
    EXPECT_EQ(material.power, 12.0f);
    EXPECT_EQ(material.factor, 0.5f);
    EXPECT_EQ(material.flags, 0x41u);
    EXPECT_EQ(material.texture, &textures.at("crate.tga"));

    // A copy takes everything but the texture; CopyWithTexture takes it too.
    CMaterial copy(material);
    EXPECT_EQ(copy.flags, 0x41u);
    EXPECT_EQ(copy.texture, nullptr);
    CMaterial::CopyWithTexture(copy, material);
    EXPECT_EQ(copy.texture, material.texture);

    // The material still holds the crate texture, so a failed lookup has to overwrite the pointer
    // with null.
    record.textureName = "missing.tga";
    CMaterial::FromDbMaterial(record, material, textures);
    EXPECT_EQ(material.texture, nullptr);
}

TEST(MaterialTest, FreshMaterial)
{
    const CMaterial material;
    EXPECT_EQ(material.diffuse, CColor(0, 0, 0, 1));
    EXPECT_EQ(material.opacity, 127);
    EXPECT_EQ(material.flags, 0u);
    EXPECT_EQ(material.texture, nullptr);
}
