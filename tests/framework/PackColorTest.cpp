/*
 * Checks that four integer components pack into one 32-bit colour, alpha in the top byte, then
 * red, green and blue.
 */
#include "framework/PackColor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/FloatToInt.h"

TEST(PackColor, ComponentsOutsideTheByteGive255)
{
    struct Case {
        int32_t r, g, b, a;
        uint32_t packed;
    };
    // Out-of-range values are not clamped to the nearer end: -1 and -300 become 255, just as 256
    // and 1000 do.
    const Case cases[] = {
        {0x12, 0x34, 0x56, 0x78, 0x78123456u}, {0, 0, 0, 0, 0u},       {255, 255, 255, 255, 0xFFFFFFFFu},
        {256, 0, 0, 255, 0xFFFF0000u},         {-1, 0, 0, 0, 0x00FF0000u}, {0, 1000, -300, 128, 0x8000FFFFu},
        {INT32_MIN, 0, 0, INT32_MAX, 0xFFFF0000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColor(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
    // Floats reach it through the engine's conversion: NaN counts as 0.
    EXPECT_EQ(PackColor(FloatToInt<int32_t>(std::nanf("")), FloatToInt<int32_t>(127.9f), 0, 255), 0xFF007F00u);
}
