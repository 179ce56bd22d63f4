/*
 * Checks that CBigFileCodec gives back the bytes that CBigFileEncoder packed. The tests build a
 * stream in memory, either token by token or with Encode and Store, and CDecoder opens it and
 * turns reads into strings that can be compared. Initialize, SetIO and Open run in that order
 * before a read, and the codec's Read reports what it could not deliver rather than what it did.
 */
#include "files/bigfile/BigFileCodec.h"
#include "tests/support/BigFileEncoder.h"
#include "tests/support/TextLikeBytes.h"
#include "tests/support/MemoryCodecInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

struct CDecoder {
    explicit CDecoder(std::vector<uint8_t> bytes, size_t blockSize = 16384) : input(std::move(bytes))
    {
        codec.Initialize(CBigFileCodec::kVersion);
        codec.SetIO(&input, blockSize);
        size = codec.Open();
    }
    std::string Read(size_t count)
    {
        std::string out(count, '\0');
        // The codec returns the number of bytes still missing, or a negative code. Asking for 100
        // when 3 are left gives 97, so the string shrinks to 3; a failure gives an empty string.
        const int left = codec.Read(out.data(), count);
        out.resize(left < 0 ? 0 : count - left);
        return out;
    }
    CMemoryCodecInput input;
    CBigFileCodec codec;
    int size = 0;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(BigFileCodec, VersionAndSetUpAreChecked)
{
    CBigFileCodec codec;
    EXPECT_EQ(codec.Initialize(9999), CBigFileCodec::kWrongVersion);
    EXPECT_EQ(codec.Initialize(CBigFileCodec::kVersion), CBigFileCodec::kOk);
    CMemoryCodecInput input({});
    EXPECT_EQ(codec.SetIO(nullptr, 16384), CBigFileCodec::kNoInput);
    // 16 bytes is one too few for a block; 17 is the smallest size accepted.
    EXPECT_EQ(codec.SetIO(&input, 16), CBigFileCodec::kBlockTooSmall);
    EXPECT_EQ(codec.SetIO(&input, 17), CBigFileCodec::kOk);
    EXPECT_EQ(codec.Open(), CBigFileCodec::kInputEnded);  // no header
    char b;
    EXPECT_EQ(codec.Read(&b, 1), CBigFileCodec::kNotOpen);
}

TEST(BigFileCodec, StoredStreamReadsBack)
{
    CDecoder d(CBigFileEncoder::Store(Bytes("ABCDE")));
    EXPECT_EQ(d.size, 5);
    EXPECT_EQ(d.Read(2), "AB");
    EXPECT_EQ(d.Read(100), "CDE");
    EXPECT_EQ(d.Read(1), "");
}

TEST(BigFileCodec, CopyMayReadTheBytesItWrites)
{
    CBigFileEncoder e;
    e.PutLiteral('A');
    // The first literal sits at ring position 1. Just one byte exists there, so the second and
    // third copied bytes come from what this copy has written.
    e.PutCopy(1, 3);  // L = 1
    CDecoder d(e.Finish(4));
    EXPECT_EQ(d.Read(10), "AAAA");
}

TEST(BigFileCodec, ReadEndingInsideACopyKeepsTheRestPending)
{
    CBigFileEncoder e;
    for (char c : std::string("abcdefgh"))
        e.PutLiteral(c);
    e.PutCopy(1, 17);  // written at ring positions 1..8
    CDecoder d(e.Finish(25));
    EXPECT_EQ(d.Read(8), "abcdefgh");
    // The copy repeats its own output, giving abcdefgh twice and then a. This read takes 3 of the
    // 17 bytes, and the next one must go on with the other 14 although it asks for 20.
    EXPECT_EQ(d.Read(3), "abc");
    EXPECT_EQ(d.Read(20), "defghabcdefgha");
}

TEST(BigFileCodec, EndMarkerBeforeTheSizeGivesAShortRead)
{
    CBigFileEncoder e;
    e.PutLiteral('x');
    CDecoder d(e.Finish(1000));  // the header promises more than the tokens hold
    EXPECT_EQ(d.Read(10), "x");
    EXPECT_EQ(d.Read(10), "");
}

TEST(BigFileCodec, TruncatedInputEndsTheRead)
{
    std::vector<uint8_t> stream = CBigFileEncoder::Encode(TextLikeBytes(5000, 1));
    stream.resize(stream.size() / 2);
    CDecoder d(stream);
    const std::string got = d.Read(5000);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), 5000u);
    // Reaching 4999 means decoding past the cut, so the seek returns the code and not a position.
    EXPECT_EQ(d.codec.Seek(4999, 0), CBigFileCodec::kInputEnded);
}

TEST(BigFileCodec, ShortDataIsStored)
{
    const std::vector<uint8_t> data = Bytes("sixteen bytes!!!");
    const std::vector<uint8_t> stream = CBigFileEncoder::Encode(data);
    ASSERT_EQ(stream.size(), 4 + data.size());
    EXPECT_EQ(static_cast<int8_t>(stream[3]), -1);  // negative header
}

TEST(BigFileCodec, EncodedStreamsReadBackWithRandomReadsAndSeeks)
{
    std::mt19937 random(7);
    for (const size_t size : {17u, 1023u, 1024u, 1025u, 70000u}) {
        for (const size_t blockSize : {17u, 64u, 16384u}) {
            const std::vector<uint8_t> data = TextLikeBytes(size, static_cast<uint32_t>(size));
            const std::vector<uint8_t> packed = CBigFileEncoder::Encode(data);
            if (size > 1000) {
                ASSERT_LT(packed.size(), data.size() * 3 / 4);
            }
            CDecoder d(packed, blockSize);
            ASSERT_EQ(d.size, static_cast<int>(size));
            for (int step = 0; step < 40; ++step) {
                if (random() % 4 == 0) {
                    // The extra one lets a seek land exactly at the end, where the expected string
                    // is empty.
                    const uint32_t target = random() % (size + 1);
                    ASSERT_EQ(d.codec.Seek(target, 0), static_cast<int>(target));
                }
                const uint32_t at = d.codec.Position();
                const size_t want = random() % 3000;
                const std::string got = d.Read(want);
                const size_t expect = std::min<size_t>(want, size - at);
                ASSERT_EQ(got, std::string(data.begin() + at, data.begin() + at + expect))
                    << "size " << size << " block " << blockSize << " at " << at;
            }
        }
    }
}

TEST(BigFileCodec, SeekBackToZeroRepeatsTheBytes)
{
    const std::vector<uint8_t> data = TextLikeBytes(4000, 3);
    CDecoder d(CBigFileEncoder::Encode(data));
    const std::string first = d.Read(4000);
    // A target before the start is held at 0. The relative seek then counts from 4000, the end of
    // the second full read: 4000 - 100 = 3900.
    EXPECT_EQ(d.codec.Seek(-10, 0), 0);
    EXPECT_EQ(d.Read(4000), first);
    EXPECT_EQ(d.codec.Seek(-100, 1), 3900);
    EXPECT_EQ(d.Read(100), first.substr(3900));
}

}  // namespace
