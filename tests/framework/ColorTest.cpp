/*
 * Checks the conversion between float colours and packed 32-bit ARGB, in both directions.
 */
#include "framework/Color.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Color, PackingEdgeValues)
{
    struct Case { float component; uint32_t packed; };
    // The component is scaled by 255 and truncated: 0.999 gives 254.7, so 254. A result outside 0
    // to 255 becomes 255, even a negative one: -0.5 gives 255, while -0.001 truncates to 0.
    const Case kCases[] = {
        {0.0f, 0},       {1.0f, 255},  {0.999f, 254}, {1.5f, 255},
        {-0.5f, 255},    {-0.001f, 0}, {0.5f, 127},   {1e30f, 255},
        {-1e30f, 255},   {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(PackColorComponent(c.component), c.packed) << c.component;
}

TEST(Color, PacksAlphaRedGreenBlue)
{
    EXPECT_EQ(CColor(1.0f, 0.5f, 0.0f, 0.25f).ToARGB(), 0x3FFF7F00u);
    EXPECT_EQ(CColor().ToARGB(), 0xFF000000u);
}

TEST(Color, FromARGBRoundTrip)
{
    const CColor c = CColor::FromARGB(0x80FF0001);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 1 / 255.0f);
    // Since packing truncates, dividing by 255 must not land just below the original byte.
    for (uint32_t argb : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80FF0001u})
        EXPECT_EQ(CColor::FromARGB(argb).ToARGB(), argb) << std::hex << argb;
}
