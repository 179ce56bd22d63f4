// Pictures handed to the drawing library: rows of blue-green-red bytes packed
// as 0x00RRGGBB words, in whole blocks of pixels and the ones left over.
#include "platform/PrintTarget.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PrintTarget, BgrRowsPackAsRgbWords)
{
    for (const int32_t count : {0, 1, 15, 16, 17, 33, 50}) {
        std::vector<uint8_t> bgr(size_t(count) * 3 + 5, 0xEE);
        for (size_t i = 0; i < size_t(count) * 3; ++i)
            bgr[i] = uint8_t(i * 29 + 3);
        std::vector<uint32_t> out(size_t(count) + 2, 0xDEADBEEF);
        Platform::PackBgrRow(out.data(), bgr.data(), count);
        for (int32_t x = 0; x < count; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            EXPECT_EQ(out[size_t(x)], uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                << "count " << count << " pixel " << x;
        }
        EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "count " << count << ": nothing past the row";
        EXPECT_EQ(out[size_t(count) + 1], 0xDEADBEEFu) << "count " << count;
    }
}
