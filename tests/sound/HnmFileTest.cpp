/*
 * Checks how HNM files are taken apart at three levels: the 64-byte header, the records after it,
 * and the tagged chunks inside a record. Chunk writes single chunks whose size field may
 * contradict their body, while CHnmWriter builds whole files and record bodies. CHnmRecordReader
 * hands out records without their 4-byte heads, and FindHnmChunk walks such a record from chunk to
 * chunk, so a wrong size at one level cuts off everything behind it.
 */
#include "sound/HnmFile.h"
#include "tests/support/HnmWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes an 8-byte head (size, two tag letters, channel, pad) and then bodyBytes of filler. The
// size is stored as given and never checked against the body, which is how the malformed cases are
// made.
Bytes Chunk(uint32_t size, const char* tag, uint8_t channel, uint8_t pad, size_t bodyBytes)
{
    Bytes out = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
                 uint8_t(tag[0]), uint8_t(tag[1]), channel, pad};
    for (size_t i = 0; i < bodyBytes; ++i)
        out.push_back(uint8_t('a' + i));
    return out;
}

TEST(HnmFileTest, ChunkSizesAndPadding)
{
    struct Case {
        const char* name;
        Bytes record;
        bool found;
        size_t payload;
    };
    // A size counts the 8-byte head, and the chunk occupies that size rounded up to a multiple of
    // 4. Size 13 has 13 - 8 = 5 payload bytes, and its pad byte of 0xFF is ignored. Size 16 is
    // already aligned, so the low two bits of the pad byte are taken off: 16 - 8 - 3 = 5. With a
    // 4-byte body, size 13 needs 16 bytes where only 12 exist.
    const Case cases[] = {
        {"size 13 occupies 16", Chunk(13, "JP", 0, 0xFF, 8), true, 5},
        {"size 16, pad byte 3", Chunk(16, "JP", 0, 3, 8), true, 5},
        {"size 16, pad byte 7 (low bits 3)", Chunk(16, "JP", 0, 7, 8), true, 5},
        {"size 8, no payload", Chunk(8, "JP", 0, 0, 0), true, 0},
        {"size 8, pad past the head", Chunk(8, "JP", 0, 2, 0), false, 0},
        {"size 0", Chunk(0, "JP", 0, 0, 8), false, 0},
        {"size under the head", Chunk(6, "JP", 0, 0, 8), false, 0},
        {"past the record", Chunk(40, "JP", 0, 0, 8), false, 0},
        {"aligned size past the record", Chunk(13, "JP", 0, 0, 4), false, 0},
        {"a head cut short", Bytes{16, 0, 0, 0, 'J'}, false, 0},
    };
    for (const Case& c : cases) {
        std::span<const uint8_t> payload;
        EXPECT_EQ(FindHnmChunk(c.record, "JP", 0, payload), c.found) << c.name;
        // Each record here is a single chunk, so being well formed and being found must agree.
        EXPECT_EQ(IsWellFormedHnmRecord(c.record), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(payload.size(), c.payload) << c.name;
            // The payload is a view into the record and not a copy, so the record has to outlive
            // it.
            EXPECT_EQ(payload.data(), c.record.data() + 8) << c.name;
        }
    }
}

TEST(HnmFileTest, ChunksAreFoundByTagAndChannelAfterOthers)
{
    const Bytes record = CHnmWriter::RecordBody({{"IX", 0, {1, 2, 3}},
                                                 {"AA", 1, {4, 5}, true},
                                                 {"AA", 2, {6, 7, 8, 9, 10}},
                                                 {"OG", 2, {11}}});
    std::span<const uint8_t> payload;
    // Tag and channel must both match: the walk has to step over the AA chunk of channel 1 to
    // reach this one.
    ASSERT_TRUE(FindHnmChunk(record, "AA", 2, payload));
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), (Bytes{6, 7, 8, 9, 10}));
    ASSERT_TRUE(FindHnmChunk(record, "AA", 1, payload));
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), (Bytes{4, 5}));
    EXPECT_FALSE(FindHnmChunk(record, "AA", 0, payload));
    EXPECT_FALSE(FindHnmChunk(record, "OG", 1, payload));
    EXPECT_TRUE(IsWellFormedHnmRecord(record));
    // A malformed chunk ends the walk: what follows it is not found.
    Bytes broken = Chunk(0, "XX", 0, 0, 0);
    // A size of 0 gives no distance to the next chunk, so the intact chunks placed behind it
    // cannot be reached.
    broken.insert(broken.end(), record.begin(), record.end());
    EXPECT_FALSE(FindHnmChunk(broken, "AA", 2, payload));
}

TEST(HnmFileTest, HeaderValues)
{
    struct Case {
        uint16_t period;
        uint8_t channels;
        float rate;
        uint8_t channel;
    };
    // The rate is 200 divided by the period, so 8 gives 25, and a period of 0 falls back to 15.
    // The default channel is the last one, channels - 1, or 0 when there is no sound.
    const Case cases[] = {{8, 0, 25.0f, 0}, {0, 3, 15.0f, 2}, {10, 1, 20.0f, 0}, {13, 2, 200.0f / 13, 1}};
    for (const Case& c : cases) {
        CHnmWriter writer(320, 200, c.period);
        writer.SetColourOrder(1);
        if (c.channels)
            writer.SetSound(c.channels);
        const Bytes file = writer.Build(7);
        HnmHeader header;
        ASSERT_TRUE(ParseHnmHeader(file, header));
        EXPECT_EQ(header.width, 320);
        EXPECT_EQ(header.height, 200);
        EXPECT_EQ(header.frameCount, 7);
        EXPECT_EQ(header.colourOrder, 1);
        EXPECT_EQ(header.FrameRate(), c.rate) << c.period;
        EXPECT_EQ(header.DefaultSoundChannel(), c.channel) << int(c.channels);
    }
    HnmHeader header;
    // One byte short of the 64 that a header takes.
    EXPECT_FALSE(ParseHnmHeader(Bytes(63, 0), header));
}

TEST(HnmFileTest, RecordsAreReadUntilASizeOf0)
{
    CHnmWriter writer(16, 16);
    writer.AddRecord({{"JP", 0, {1, 2, 3}}});
    // The size is read from the low three bytes as 12 and includes the 4-byte head, which leaves a
    // record of 8 bytes.
    writer.AddRawRecord({0x0C, 0, 0, 0xAB, 8, 0, 0, 0, 'I', 'X', 0, 0});  // high byte of the head not read
    writer.AddRawRecord({0, 0, 0, 0});
    const Bytes file = writer.Build();
    CHnmRecordReader reader(file);
    HnmHeader header;
    ASSERT_EQ(reader.ReadHeader(header), 0);
    std::span<const uint8_t> record;
    ASSERT_EQ(reader.Next(record), 0);
    // The chunk is 8 head bytes and 3 of payload, 11 in all, padded to 12.
    EXPECT_EQ(record.size(), 12u);
    ASSERT_EQ(reader.Next(record), 0);
    EXPECT_EQ(record.size(), 8u);
    // A size of 0 is the regular end and returns 9, distinct from the 3 that damaged data gives.
    EXPECT_EQ(reader.Next(record), 9);
    // Rewinding goes back to the first record, so the next call works without reading the header
    // again.
    reader.Rewind();
    EXPECT_EQ(reader.Next(record), 0);

    struct Case {
        const char* name;
        Bytes tail;
    };
    const Case broken[] = {
        {"a size under 4", {2, 0, 0, 0, 0, 0}},
        {"a record the file does not hold", {40, 0, 0, 0, 1, 2, 3}},
        {"a head cut short", {8, 0}},
        {"nothing after the header", {}},
    };
    for (const Case& c : broken) {
        // Keeps the valid header and swaps the records for each broken tail.
        Bytes cut(file.begin(), file.begin() + 64);
        cut.insert(cut.end(), c.tail.begin(), c.tail.end());
        CHnmRecordReader r(cut);
        // Next is called without ReadHeader, so a new reader already stands at the first record. A
        // file that just stops counts as damaged, since only a size of 0 ends it properly.
        EXPECT_EQ(r.Next(record), 3) << c.name;
    }
    CHnmRecordReader empty(std::span<const uint8_t>(file.data(), 10));
    EXPECT_EQ(empty.ReadHeader(header), 3);
}

}  // namespace
