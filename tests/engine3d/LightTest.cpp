/*
 * Checks how CLight::FromDbLight turns a stored record into a runtime light, and how Attenuation
 * and ShadowIntensity read such a light. The kind word links the two halves: conversion builds it
 * from the record's flags, and its bits then choose the fade formula. Conversion writes over an
 * existing light, so attenuation values it refuses leave the old ones standing.
 */
#include "engine3d/Light.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LightTest, FreshLight)
{
    const CLight light;
    EXPECT_EQ(light.kind, 1u);
    EXPECT_EQ(light.diffuse, CColor(0, 0, 0, 1));
    EXPECT_EQ(light.attenuation0, 1.0f);
    EXPECT_EQ(light.coneCos, 1.0f);
    EXPECT_EQ(light.coneExponent, 1.0f);
}

TEST(LightTest, KindFromTheFileFlags)
{
    struct Case {
        uint32_t flags;
        uint32_t kind;
    };
    // 0x8 and 0x10 pass unchanged, while 0x40 becomes 0x100 and 0x100 becomes 0x1000. 0x200 and
    // 0x400 bring 0x1000 along, so 0x208 gives 0x3008. The sixth row holds only bits that must
    // leave no trace.
    const Case cases[] = {
        {0x208, 0x3008},      {0x100, 0x1000},          {0x400, 0x5000},     {0x40, 0x100},
        {0x10000010, 0x20000010}, {0xEFFFF800, 0x0},    {0xFFFFFFFF, 0x2000711F},
    };
    for (const Case& c : cases) {
        CLight light;
        DbLightRecord record;
        record.flags = c.flags;
        CLight::FromDbLight(record, light);
        EXPECT_EQ(light.kind, c.kind) << std::hex << c.flags;
    }
}

TEST(LightTest, ColoursAttenuationConeAndPlacement)
{
    DbLightRecord record;
    record.name = "Omni";
    record.ambient = 0x80FF0000;
    record.diffuse = 0xFFFFFFFF;
    record.specular = 0xFF00FF00;
    record.intensity = 0.5f;
    record.attenuation0 = 0.0f;
    record.attenuation1 = 0.0f;
    record.attenuation2 = -1.0f;
    record.coneAngle = 1.0f;
    record.position = {1, 2, 3};
    CLight light;
    light.attenuation1 = 7.0f;
    light.attenuation2 = 8.0f;
    CLight::FromDbLight(record, light);
    EXPECT_EQ(light.name, "Omni");
    EXPECT_EQ(light.ambient, CColor(1, 0, 0, 0.5019608f));
    // Intensity scales all four channels of diffuse, alpha included; ambient and specular are not
    // scaled.
    EXPECT_EQ(light.diffuse, CColor(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(light.specular, CColor(0, 1, 0, 1));
    EXPECT_EQ(light.attenuation0, 1.0f);  // 0 is not taken
    EXPECT_EQ(light.attenuation1, 0.0f);  // 0 is
    EXPECT_EQ(light.attenuation2, 8.0f);  // negative is not
    EXPECT_EQ(light.coneExponent, 4.0f);
    EXPECT_EQ(light.coneCos, std::cos(1.0f));
    EXPECT_EQ(light.node.WorldPosition(), C3DVector(1, 2, 3));

    record.intensity = 0.0f;
    CLight::FromDbLight(record, light);
    EXPECT_EQ(light.diffuse, CColor(0, 0, 0, 0));
}

TEST(LightTest, AttenuationInBothModes)
{
    struct Case {
        const char* what;
        uint32_t kind;
        float a0, a1, a2, distance, expected;
    };
    // Without bit 0x20000000 the distance terms whose bits are set are summed and inverted: 1 / (2
    // + 3 * 10) = 1/32. With it, a point light fades between a0 and a1, (20 - 15) / (20 - 10) =
    // 0.5, and a spot fades from the start, 1 - 5 / 20 = 0.75.
    const Case cases[] = {
        {"no attenuation bit", 0x08, 2, 3, 4, 10, 1.0f},
        {"constant", 0x1008, 2, 3, 4, 10, 0.5f},
        {"constant and linear", 0x3008, 2, 3, 4, 10, 1.0f / 32},
        {"all three", 0x7008, 2, 3, 4, 10, 1.0f / 432},
        {"range point inside", 0x20000008, 10, 20, 0, 5, 1.0f},
        {"range point half way", 0x20000008, 10, 20, 0, 15, 0.5f},
        {"range point beyond", 0x20000008, 10, 20, 0, 25, 0.0f},
        {"range spot", 0x20000010, 10, 20, 0, 5, 0.75f},
        {"range spot beyond", 0x20000010, 10, 20, 0, 20, 0.0f},
        {"range directional", 0x20000002, 10, 20, 0, 5, 0.0f},
    };
    for (const Case& c : cases) {
        CLight light;
        light.kind = c.kind;
        light.attenuation0 = c.a0;
        light.attenuation1 = c.a1;
        light.attenuation2 = c.a2;
        EXPECT_FLOAT_EQ(CLight::Attenuation(light, c.distance), c.expected) << c.what;
    }
    CLight light;
    light.kind = 0x1008;
    light.attenuation0 = 2.0f;
    light.diffuse = CColor(0.8f, 0.2f, 0.4f, 1.0f);
    // Attenuation 1/2 times the mean of the largest and smallest channel gives 0.25; the middle
    // channel, 0.4, has no part in it.
    EXPECT_FLOAT_EQ(CLight::ShadowIntensity(light, 1.0f), 0.5f * (0.8f + 0.2f) / 2);
}
