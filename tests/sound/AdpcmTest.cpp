/*
 * Pins down the ADPCM codec's byte layout, result codes and arithmetic by running it on generated
 * sounds and on images built by hand. Encoded input comes from EncodeApc, while Header makes bare
 * 32-byte headers that a test extends or spoils. DecodeWhole gives the one-call result that the
 * stream test compares with, and DecodeClamped decodes the same codes with its own arithmetic as a
 * cross-check. Adpcm_Init must succeed before the other codec calls work, so the fixture calls it,
 * and the uninitialised state is tested in a separate process.
 */
#include "sound/Adpcm.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

class AdpcmTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on against a codec that
    // answers kAdpcmNotInitialized.
    void SetUp() override { ASSERT_EQ(Adpcm_Init(kAdpcmVersion), kAdpcmOk); }
};

// Reads a little-endian value with no bounds check, so at + 3 must lie inside the vector. The
// bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Bytes promote to int before the shift. The top one is made unsigned first, because 0x80 or
    // more shifted by 24 does not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Sizes the output from the header, then decodes in a single call. The checks are EXPECT because
// gtest's fatal assertions cannot be used in a function that returns a value.
std::vector<int16_t> DecodeWhole(const std::vector<uint8_t>& apc)
{
    uint32_t pcmBytes = 0, rate = 0;
    int32_t stereo = 0;
    EXPECT_EQ(Adpcm_GetInfo(apc.data(), apc.size(), &pcmBytes, &rate, &stereo), kAdpcmOk);
    // The filler keeps samples the decoder did not write from passing for silence.
    std::vector<int16_t> pcm(pcmBytes / 2, 0x5555);
    EXPECT_EQ(Adpcm_Decode(apc.data(), apc.size(), pcm.data(), pcmBytes), kAdpcmOk);
    return pcm;
}

// Lays out the magic at 0, the version at 8 and five 32-bit fields from 12, with both starting
// predictors 0. Code bytes are left to the caller, and version must hold at least four characters.
std::vector<uint8_t> Header(uint32_t samples, uint32_t flags, const char* version = "1.20")
{
    std::vector<uint8_t> image(32, 0);
    std::memcpy(image.data(), "VEXA_APC", 8);
    std::memcpy(image.data() + 8, version, 4);
    const uint32_t fields[5] = {samples, 22050, 0, 0, flags};
    // Field i goes to 12 + 4 * i, low byte first: the rate 22050 is 0x5622, so byte 16 becomes
    // 0x22 and byte 17 becomes 0x56.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            image[12 + 4 * i + b] = uint8_t(fields[i] >> (8 * b));
    return image;
}

TEST_F(AdpcmTest, HeaderHoldsMagicVersionCountsAndFirstSamples)
{
    const std::vector<int16_t> stereo = {1000, -2000, 1100, -2100};
    const std::vector<uint8_t> apc = EncodeApc(stereo, 44100, true);
    // Eight PCM bytes are two stereo frames, which take 32 header bytes, one code byte per frame
    // and one byte over: 35.
    ASSERT_EQ(apc.size(), 8 / 4 + 33u);
    EXPECT_EQ(std::string(apc.begin(), apc.begin() + 12), "VEXA_APC1.20");
    EXPECT_EQ(U32(apc, 12), 2u);      // samples per channel
    EXPECT_EQ(U32(apc, 16), 44100u);  // rate
    EXPECT_EQ(int32_t(U32(apc, 20)), 1000);
    // The starting samples are widened to 32 bits with their sign, so the field must read back as
    // -2000 and not as 63536.
    EXPECT_EQ(int32_t(U32(apc, 24)), -2000);
    EXPECT_EQ(U32(apc, 28), 1u);
    // The first frame is coded with a difference of 0 on both channels.
    EXPECT_EQ(apc[32], 0x00);

    // In mono the second predictor field has no channel to describe and must be 0.
    const std::vector<uint8_t> mono = EncodeApc(std::vector<int16_t>{-7, 0, 0}, 8000, false);
    EXPECT_EQ(int32_t(U32(mono, 20)), -7);
    EXPECT_EQ(U32(mono, 24), 0u);
    EXPECT_EQ(U32(mono, 28), 0u);
}

TEST_F(AdpcmTest, AdpcmSizeIsAQuarterOfThePcmPlus33)
{
    struct Case {
        uint32_t pcm;
        int32_t stereo;
        int32_t result;
        uint32_t size;
    };
    // The quarter is rounded down before 33 is added, so 6 bytes give 1 + 33 = 34. The byte beyond
    // the header's 32 is what makes room for an odd mono count: 3 samples need 2 code bytes. Six
    // stereo bytes are one and a half frames and are refused.
    const Case cases[] = {
        {4, 0, kAdpcmOk, 34},     {6, 0, kAdpcmOk, 34},       {400, 1, kAdpcmOk, 133},
        {6, 1, kAdpcmPcmSizeOdd, 0}, {0, 0, kAdpcmPcmSizeZero, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the size from the case before cannot be mistaken for this
        // one's.
        uint32_t size = 0;
        EXPECT_EQ(Adpcm_GetAdpcmSize(c.pcm, &size, c.stereo), c.result) << c.pcm;
        EXPECT_EQ(size, c.size) << c.pcm;
    }
    EXPECT_EQ(Adpcm_GetAdpcmSize(4, nullptr, 0), kAdpcmAdpcmSizeNull);
}

// IMA ADPCM decoding as commonly done, with the predictor clamped to 16 bits.
std::vector<int16_t> DecodeClamped(const std::vector<uint8_t>& apc)
{
    // The table has 89 entries, which is why the index below is clamped to 0 to 88.
    static const int32_t steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
        31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
        130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
        544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
        2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
        9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // Small differences (codes 0 to 3) shrink the step and large ones grow it. The sign bit of the
    // code plays no part, so the lookup masks with 7.
    static const int32_t moves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const bool stereo = U32(apc, 28) & 1;
    const uint32_t samples = U32(apc, 12);
    int32_t p[2] = {int32_t(U32(apc, 20)), int32_t(U32(apc, 24))}, index[2] = {0, 0};
    std::vector<int16_t> out;
    const auto decode = [&](int c, uint8_t code) {
        // The step is read before the index moves, so a code changes the step of the next sample
        // and not its own.
        const int32_t s = steps[index[c]];
        int32_t d = s >> 3;
        // Each part is shifted and truncated by itself, and the result depends on that: step 7
        // with code 7 gives 0 + 7 + 3 + 1 = 11, while 7 * 15 / 8 would give 13.
        d += (code & 4 ? s : 0) + (code & 2 ? s >> 1 : 0) + (code & 1 ? s >> 2 : 0);
        p[c] = std::clamp(p[c] + (code & 8 ? -d : d), -32768, 32767);
        // Without the clamp, code 0 at index 0 would read entry -1, and code 7 at index 88 would
        // read entry 96.
        index[c] = std::clamp(index[c] + moves[code & 7], 0, 88);
        out.push_back(int16_t(p[c]));
    };
    for (uint32_t i = 0; i < samples; ++i) {
        if (stereo) {
            // The comma fixes the order, left channel from the high nibble and then right from the
            // low one, so out ends up interleaved.
            decode(0, apc[32 + i] >> 4), decode(1, apc[32 + i] & 15);
        } else {
            // Mono packs two samples to a byte, the earlier one in the high nibble: sample 3 is
            // the low nibble of code byte 1.
            decode(0, i % 2 ? apc[32 + i / 2] & 15 : apc[32 + i / 2] >> 4);
        }
    }
    return out;
}

TEST_F(AdpcmTest, EncodeThenDecodeStaysWithinTheCodecsError)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        bool stereo;
        double minimumSnr;
    };
    // The full-scale sounds push the predictor against the 16-bit limits, the one place where a
    // clamping and a non-clamping decoder could differ. Their noise limits are low because one
    // code moves the predictor by at most 15/8 of the step, so it trails behind big jumps.
    const Case cases[] = {
        {"mono tone", MakeTone(22050, 1, 22050, 440, 12000), false, 25},
        {"stereo tone", MakeTone(22050, 2, 22050, 440, 12000), true, 25},
        {"mono full-scale square", MakeSquare(22050, 1, 22050, 100, 32767), false, 3},
        {"stereo full-scale square", MakeSquare(22050, 2, 22050, 100, -32768), true, 3},
        {"mono full-scale noise", MakeNoise(22050, 1, 5, 32767), false, 3},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> apc = EncodeApc(c.samples, 22050, c.stereo);
        const std::vector<int16_t> decoded = DecodeWhole(apc);
        // Fatal, since the comparison that follows pairs the two vectors sample by sample.
        ASSERT_EQ(decoded.size(), c.samples.size()) << c.name;
        EXPECT_GT(SignalToNoise(c.samples, decoded), c.minimumSnr) << c.name;
        // The encoder never lets a value leave 16 bits, so the unclamped
        // decoder gives what a clamped one does.
        EXPECT_EQ(decoded, DecodeClamped(apc)) << c.name;
    }
}

TEST_F(AdpcmTest, ThreeMonoSamplesTakeTwoCodeBytes)
{
    const std::vector<uint8_t> apc = EncodeApc(std::vector<int16_t>{100, 104, 108}, 11025, false);
    ASSERT_EQ(apc.size(), 32u + 2u);
    EXPECT_EQ(apc[33] & 0x0F, 0);  // the odd sample's partner nibble is 0
    std::vector<uint8_t> image = apc;
    // Sample 4 would sit in this nibble, but the header counts 3, so filling it must leave the
    // output unchanged.
    image[33] |= 0x0F;  // a code there is never decoded
    const std::vector<int16_t> pcm = DecodeWhole(image);
    ASSERT_EQ(pcm.size(), 3u);
    EXPECT_EQ(pcm, DecodeWhole(apc));
    // The first sample is the starting predictor itself: code 0 at step 7 adds 7 >> 3 = 0, so 100
    // comes back exactly.
    EXPECT_EQ(pcm[0], 100);
}

TEST_F(AdpcmTest, StreamDecodingInRandomSplitsEqualsOneGo)
{
    // The fixed seed gives the same splits on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const bool stereo : {false, true}) {
        // An odd count makes the mono sound end halfway through a code byte.
        const std::vector<int16_t> samples = MakeNoise(5001, stereo ? 2 : 1, 3, 9000);
        const std::vector<uint8_t> apc = EncodeApc(samples, 22050, stereo);
        const std::vector<int16_t> whole = DecodeWhole(apc);
        AdpcmStreamState state;
        ASSERT_EQ(Adpcm_StreamDecodeInit(apc.data(), apc.size(), &state), kAdpcmOk);
        // The spare room lets a small overrun land inside the vector, where it shows up as a wrong
        // length.
        std::vector<int16_t> pieces(whole.size() + 64, 0);
        int16_t* out = pieces.data();
        while (state.framesRemaining > 0) {
            uint32_t leftOver = 0;
            // Requests run from 0 to 36 frames. An odd one in mono stops between the two nibbles
            // of a byte, so the state has to remember that position along with the predictor and
            // the step. The call moves out forward itself.
            ASSERT_EQ(Adpcm_StreamDecode(&out, &state, random() % 37, &leftOver), kAdpcmOk);
        }
        pieces.resize(size_t(out - pieces.data()));
        EXPECT_EQ(pieces, whole) << (stereo ? "stereo" : "mono");
    }
}

TEST_F(AdpcmTest, AStreamAskedForMoreThanRemainsReportsTheRest)
{
    const std::vector<uint8_t> apc = EncodeApc(MakeTone(40, 1, 8000, 300, 5000), 8000, false);
    AdpcmStreamState state;
    ASSERT_EQ(Adpcm_StreamDecodeInit(apc.data(), apc.size(), &state), kAdpcmOk);
    std::vector<int16_t> pcm(100);
    int16_t* out = pcm.data();
    uint32_t leftOver = 0;
    // leftOver is the part of the request that could not be met: 100 asked, 40 held, 60 left.
    ASSERT_EQ(Adpcm_StreamDecode(&out, &state, 100, &leftOver), kAdpcmOk);
    EXPECT_EQ(out - pcm.data(), 40);
    EXPECT_EQ(leftOver, 60u);
    EXPECT_EQ(state.framesRemaining, 0u);
    // A finished stream is no error. It writes nothing, leaves out where it was, and sets leftOver
    // afresh to the full 100 instead of adding to the earlier 60.
    ASSERT_EQ(Adpcm_StreamDecode(&out, &state, 100, &leftOver), kAdpcmOk);
    EXPECT_EQ(out - pcm.data(), 40);
    EXPECT_EQ(leftOver, 100u);
}

TEST_F(AdpcmTest, ImagesAreReadOnlyAsFarAsTheyGo)
{
    // 10 mono samples need 5 code bytes; 4 are there.
    std::vector<uint8_t> truncated = Header(10, 0);
    truncated.resize(36, 0x77);
    std::vector<int16_t> pcm(10);
    // The one-call decoder refuses the whole image when code bytes are short, whereas the stream
    // decoder below hands out what is there.
    EXPECT_EQ(Adpcm_Decode(truncated.data(), truncated.size(), pcm.data(), 20), kAdpcmNotApc);
    AdpcmStreamState state;
    ASSERT_EQ(Adpcm_StreamDecodeInit(truncated.data(), truncated.size(), &state), kAdpcmOk);
    int16_t* out = pcm.data();
    uint32_t leftOver = 0;
    ASSERT_EQ(Adpcm_StreamDecode(&out, &state, 10, &leftOver), kAdpcmOk);
    // Four code bytes hold 8 mono samples, so 2 of the 10 requested are left over.
    EXPECT_EQ(out - pcm.data(), 8);
    EXPECT_EQ(leftOver, 2u);

    // A header alone, and an empty sound.
    EXPECT_EQ(Adpcm_Decode(truncated.data(), 31, pcm.data(), 20), kAdpcmNotApc);
    // Zero samples need no code bytes, so a header alone is a complete sound here.
    const std::vector<uint8_t> empty = Header(0, 0);
    EXPECT_EQ(Adpcm_Decode(empty.data(), empty.size(), pcm.data(), 20), kAdpcmOk);
    // Fewer frames than the sound are decoded when the output holds fewer.
    std::vector<uint8_t> full = Header(10, 0);
    full.resize(37, 0x11);
    std::vector<int16_t> small(4, 0x1234), guard(1, 0x1234);
    // Six bytes of output hold 3 of the 10 samples. The fourth element lies past the stated size
    // and must keep its filler.
    EXPECT_EQ(Adpcm_Decode(full.data(), full.size(), small.data(), 6), kAdpcmOk);
    EXPECT_EQ(small[3], 0x1234);
}

TEST_F(AdpcmTest, StereoIsFlagsBitZeroEverywhere)
{
    // Flags 2: a mono image for the header reader and the decoder alike.
    std::vector<uint8_t> image = Header(4, 2);
    image.resize(32 + 2, 0x12);
    uint32_t pcmBytes = 0, rate = 0;
    // Starting at -1 proves that GetInfo really wrote the 0.
    int32_t stereo = -1;
    ASSERT_EQ(Adpcm_GetInfo(image.data(), image.size(), &pcmBytes, &rate, &stereo), kAdpcmOk);
    EXPECT_EQ(stereo, 0);
    // Four mono samples take 8 bytes; read as stereo they would take 16.
    EXPECT_EQ(pcmBytes, 8u);
    std::vector<int16_t> pcm(4);
    // The image has 2 code bytes, enough for 4 mono samples but not for 4 stereo frames, so
    // success shows that the decoder took it as mono.
    EXPECT_EQ(Adpcm_Decode(image.data(), image.size(), pcm.data(), 8), kAdpcmOk);
}

TEST_F(AdpcmTest, HeaderChecks)
{
    uint32_t pcmBytes = 0, rate = 0;
    int32_t stereo = 0;
    const auto info = [&](const std::vector<uint8_t>& image) {
        return Adpcm_GetInfo(image.data(), image.size(), &pcmBytes, &rate, &stereo);
    };
    std::vector<uint8_t> wrongMagic = Header(4, 0);
    wrongMagic[0] = 'W';
    EXPECT_EQ(info(wrongMagic), kAdpcmNotApc);
    EXPECT_EQ(info(Header(4, 0, "1.21")), kAdpcmBadFileVersion);
    // A stereo PCM size past 32 bits.
    EXPECT_EQ(info(Header(0x40000000, 1)), kAdpcmNotApc);
    // At 4 bytes a frame, 0x40000000 frames come to exactly 2^32, while one frame fewer gives
    // 0xFFFFFFFC and still fits. No code bytes follow the header, so GetInfo judges the header
    // alone.
    EXPECT_EQ(info(Header(0x3FFFFFFF, 1)), kAdpcmOk);
    EXPECT_EQ(pcmBytes, 0xFFFFFFFCu);
    const std::vector<uint8_t> ok = Header(4, 0);
    EXPECT_EQ(Adpcm_GetInfo(nullptr, 32, &pcmBytes, &rate, &stereo), kAdpcmAdpcmBufferNull);
    EXPECT_EQ(Adpcm_GetInfo(ok.data(), 32, nullptr, &rate, &stereo), kAdpcmPcmSizeNull);
    EXPECT_EQ(Adpcm_GetInfo(ok.data(), 32, &pcmBytes, nullptr, &stereo), kAdpcmFrequencyNull);
    EXPECT_EQ(Adpcm_GetInfo(ok.data(), 32, &pcmBytes, &rate, nullptr), kAdpcmStereoNull);
    AdpcmStreamState state;
    EXPECT_EQ(Adpcm_StreamDecodeInit(wrongMagic.data(), 32, &state), kAdpcmNotApc);
    EXPECT_EQ(Adpcm_StreamDecodeInit(ok.data(), 32, nullptr), kAdpcmStateNull);
}

TEST_F(AdpcmTest, TheDecoderDoesNotClamp)
{
    // Predictor 32767 and code 7 (largest rise): the sum passes 16 bits and
    // the sample is its low half.
    std::vector<uint8_t> image = Header(2, 0);
    // Sets the low half of the left predictor to 0x7FFF. The upper bytes stay 0, so it reads as
    // +32767.
    image[20] = 0xFF, image[21] = 0x7F;
    image.push_back(0x77);
    std::vector<int16_t> pcm(2);
    ASSERT_EQ(Adpcm_Decode(image.data(), image.size(), pcm.data(), 4), kAdpcmOk);
    // step 7: 0 + 7 + 3 + 1 = 11 above 32767.
    EXPECT_EQ(pcm[0], int16_t(uint16_t(32767 + 11)));
}

TEST_F(AdpcmTest, ErrorStrings)
{
    char text[kAdpcmErrorTextSize];
    // Codes are passed as plain numbers, which ties each text to its numeric value and not just to
    // a constant's name.
    ASSERT_EQ(Adpcm_GetErrorString(2, text), kAdpcmOk);
    EXPECT_STREQ(text, "Adpcm Error : You must call Adpcm_Init() first.");
    ASSERT_EQ(Adpcm_GetErrorString(6, text), kAdpcmOk);
    EXPECT_STREQ(text, "Adpcm Error : AdpcmBuf parameter must not be NULL.");
    EXPECT_EQ(Adpcm_GetErrorString(17, text), kAdpcmUnknownCode);
    EXPECT_EQ(Adpcm_GetErrorString(-1, text), kAdpcmUnknownCode);
    EXPECT_EQ(Adpcm_GetErrorString(0, nullptr), kAdpcmTextNull);
}

TEST_F(AdpcmTest, EncoderChecksItsArguments)
{
    std::vector<uint8_t> pcm(8), apc(35);
    EXPECT_EQ(Adpcm_Encode(nullptr, 8, apc.data(), 35, 8000, 0), kAdpcmPcmBufferNull);
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 0, apc.data(), 35, 8000, 0), kAdpcmPcmSizeZero);
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 8, nullptr, 35, 8000, 0), kAdpcmAdpcmBufferNull);
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 8, apc.data(), 0, 8000, 0), kAdpcmAdpcmSizeZero);
    // The size has to be exactly 8 / 4 + 33 = 35. One byte more gets the same result code as a
    // size of 0.
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 8, apc.data(), 36, 8000, 0), kAdpcmAdpcmSizeZero);
    // 34 is the right size for 6 bytes of PCM, so the half stereo frame is the only thing left to
    // object to.
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 6, apc.data(), 34, 8000, 1), kAdpcmPcmSizeOdd);
    EXPECT_EQ(Adpcm_Encode(pcm.data(), 8, apc.data(), 35, 8000, 0), kAdpcmOk);
    AdpcmEncodeState state;
    EXPECT_EQ(Adpcm_StreamEncodeInit(nullptr, pcm.data(), 8, apc.data(), 8000, 0), kAdpcmStateNull);
    EXPECT_EQ(Adpcm_StreamEncode(nullptr, pcm.data()), kAdpcmStateNull);
    // The state must be set up properly first, so that the null PCM pointer is the only fault in
    // the next call.
    ASSERT_EQ(Adpcm_StreamEncodeInit(&state, pcm.data(), 8, apc.data(), 8000, 0), kAdpcmOk);
    EXPECT_EQ(Adpcm_StreamEncode(&state, nullptr), kAdpcmPcmBufferNull);
}

// The codec's start-up gate is process-wide and never cleared, so it is
// tested in a fresh process.
TEST(AdpcmInitDeathTest, EveryCallWaitsForTheRightVersion)
{
    // This style runs the test binary again for the child, so the child does not inherit a gate
    // opened by earlier tests. The test is a plain TEST because the fixture would call Adpcm_Init
    // first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only if both halves held. A wrong version must
    // leave the gate shut, even for Adpcm_GetErrorString, and a correct call afterwards must still
    // open it.
    EXPECT_EXIT(
        {
            char text[kAdpcmErrorTextSize];
            uint32_t size = 0;
            const bool before = Adpcm_Init(181) == kAdpcmWrongVersion &&
                                Adpcm_GetErrorString(0, text) == kAdpcmNotInitialized &&
                                Adpcm_GetAdpcmSize(4, &size, 0) == kAdpcmNotInitialized;
            const bool after = Adpcm_Init(kAdpcmVersion) == kAdpcmOk && Adpcm_GetAdpcmSize(4, &size, 0) == kAdpcmOk;
            std::exit(before && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
