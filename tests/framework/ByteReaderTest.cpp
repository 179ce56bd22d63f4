/*
 * Checks a bounds-checked reader over a byte buffer, which reports trouble through Ok instead of
 * throwing. Callers may read several values in a row and test once at the end, since a failed read
 * makes the later ones fail too.
 */
#include "framework/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ByteReader, ReadsLittleEndianValuesInOrder)
{
    // 1 + 2 + 4 + 4 bytes, so the last read ends exactly at the end. The final four form
    // 0x3F800000, the float 1.0.
    const std::vector<uint8_t> data = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F};
    CByteReader in(data);
    EXPECT_EQ(in.ReadU8(), 0x01);
    EXPECT_EQ(in.ReadU16(), 0x1234);
    EXPECT_EQ(in.ReadU32(), 0x12345678u);
    EXPECT_EQ(in.ReadF32(), 1.0f);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteReader, ReadPastTheEndFailsAndStaysFailed)
{
    const std::vector<uint8_t> data = {0xAA, 0xBB, 0xCC};
    CByteReader in(data);
    // Four bytes are wanted and three are there: the result is zero, not a partial value.
    EXPECT_EQ(in.ReadU32(), 0u);
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.ReadU8(), 0u);  // the bytes that are there are not handed out any more
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteReader, StringsAreLengthPrefixedAndChecked)
{
    struct Case { std::vector<uint8_t> bytes; bool ok; std::string text; };
    const Case kCases[] = {
        {{3, 0, 0, 0, 'a', 'b', 'c'}, true, "abc"},
        {{0, 0, 0, 0}, true, ""},
        {{4, 0, 0, 0, 'a', 'b'}, false, ""},               // length past the end
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, ""},        // negative length
        {{0xFF, 0xFF, 0xFF, 0x7F}, false, ""},             // huge length, nothing allocated
    };
    for (const Case& c : kCases) {
        CByteReader in(c.bytes);
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_EQ(in.Ok(), c.ok) << c.bytes.size();
    }
}

TEST(ByteReader, StoredTextEndsAtItsFirstNul)
{
    struct Case { std::string bytes; std::string text; };
    // The explicit lengths keep the bytes from the NUL onwards; built from a bare literal, the
    // string would stop before it.
    const Case kCases[] = {
        {"Hall", "Hall"}, {std::string("Hall\0A", 6), "Hall"}, {std::string("\0Hall", 5), ""}, {"", ""},
        {std::string("Hall\0", 5), "Hall"},
    };
    for (const Case& c : kCases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(TextUpToNul(bytes), c.text) << c.bytes.size();
    }
}

TEST(ByteReader, CanHoldGuardsCountsWithoutOverflow)
{
    const std::vector<uint8_t> data(100);
    CByteReader in(data);
    // 10 x 10 fills the 100 bytes exactly and still fits, while 11 x 10 does not. The last two
    // products exceed 64 bits in either argument order.
    EXPECT_TRUE(in.CanHold(10, 10));
    EXPECT_FALSE(in.CanHold(11, 10));
    EXPECT_FALSE(in.CanHold(UINT64_MAX, 2));
    EXPECT_FALSE(in.CanHold(2, UINT64_MAX));
}
