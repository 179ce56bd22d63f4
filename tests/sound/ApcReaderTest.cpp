/*
 * Checks the APC reader's two ways of playing a file, opening it whole and streaming it, against
 * PCM that the codec decodes straight from the same image. The fixture encodes one stereo and one
 * mono sound, derives damaged copies from the mono one and registers them with m_files, whose file
 * managers the tests read through. An ApcReaderContext carries the file manager, handle and
 * decoder state between open, read, seek and close, so its files member must be set before an
 * open. Several tests also check that no file handle stays open.
 */
#include "sound/ApcReader.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Supplies the expected PCM without going through the reader, so a mistake in the reader's file
// handling cannot appear on both sides of a comparison.
std::vector<int16_t> Decode(const Bytes& apc)
{
    uint32_t pcmBytes = 0, rate = 0;
    int32_t stereo = 0;
    Adpcm_GetInfo(apc.data(), apc.size(), &pcmBytes, &rate, &stereo);
    std::vector<int16_t> pcm(pcmBytes / 2);
    Adpcm_Decode(apc.data(), apc.size(), pcm.data(), pcmBytes);
    return pcm;
}

class ApcReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stereo = EncodeApc(MakeTone(10000, 2, 22050, 440, 9000), 22050, true);
        // The odd count of 7001 samples takes 3501 code bytes, the last of them half used, for an
        // image of 3533 bytes.
        m_mono = EncodeApc(MakeNoise(7001, 1, 9, 12000), 11025, false);
        m_files.Add("apc\\Stereo.apc", m_stereo);
        m_files.Add("apc\\Mono.apc", m_mono);
        Bytes truncated = m_mono;
        // Drops 100 code bytes, or 200 nibbles, while the header goes on promising 7001 samples.
        truncated.resize(truncated.size() - 100);
        m_files.Add("apc\\Truncated.apc", truncated);
        Bytes notApc = m_mono;
        // Damages one letter of the magic and nothing else.
        notApc[3] = 'x';
        m_files.Add("apc\\NotApc.apc", notApc);
        Bytes rateZero = m_mono;
        // Bytes 16 to 19 are the rate; the rest of the header stays valid.
        std::memset(rateZero.data() + 16, 0, 4);
        m_files.Add("apc\\RateZero.apc", rateZero);
        // Twenty bytes end inside the 32-byte header.
        m_files.Add("apc\\Short.apc", Bytes(m_mono.begin(), m_mono.begin() + 20));
    }

    // The intact images stay here as the reference for what the files should decode to.
    Bytes m_stereo, m_mono;
    CSoundFiles m_files;
};

TEST_F(ApcReaderTest, AStaticSoundDecodesWhole)
{
    for (CFileManager* files : m_files.Both())
        for (const auto& [name, image] : {std::pair{"apc\\Stereo.apc", &m_stereo}, {"apc\\Mono.apc", &m_mono}}) {
            ApcReaderContext context;
            context.files = files;
            uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
            ASSERT_EQ(ApcOpen(name, &bytes, &rate, &bits, &channels, &context), 1) << name;
            const std::vector<int16_t> expected = Decode(*image);
            // The size reported is that of the decoded PCM in bytes, two per sample, and not the
            // file's size.
            EXPECT_EQ(bytes, expected.size() * 2);
            EXPECT_EQ(bits, 16u);
            EXPECT_EQ(channels, image == &m_stereo ? 2u : 1u);
            EXPECT_EQ(rate, image == &m_stereo ? 22050u : 11025u);
            std::vector<int16_t> pcm(expected.size());
            ASSERT_EQ(ApcRead(pcm.data(), bytes, &context), 1);
            EXPECT_EQ(pcm, expected) << name;
            EXPECT_EQ(ApcClose(&context), 1);
            // Closing must both empty the context's buffer and give back the file handle.
            EXPECT_TRUE(context.data.empty());
            EXPECT_TRUE(NoOpenHandles(*files));
        }
}

TEST_F(ApcReaderTest, BadFilesDoNotOpenAndLeaveNothing)
{
    struct Case {
        const char* name;
        bool streamOpens;
    };
    // A stream reads the header only: a short body shows later, as silence.
    const Case cases[] = {{"apc\\Truncated.apc", true}, {"apc\\NotApc.apc", false}, {"apc\\RateZero.apc", false},
                          {"apc\\Short.apc", false},    {"apc\\Missing.apc", false}};
    for (CFileManager* files : m_files.Both())
        for (const Case& c : cases) {
            // One context serves both opens, so a failed ApcOpen must leave it fit for the
            // ApcStreamOpen that follows.
            ApcReaderContext context;
            context.files = files;
            uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
            EXPECT_EQ(ApcOpen(c.name, &bytes, &rate, &bits, &channels, &context), 0) << c.name;
            EXPECT_TRUE(context.data.empty()) << c.name;
            EXPECT_TRUE(NoOpenHandles(*files)) << c.name;
            EXPECT_EQ(ApcStreamOpen(c.name, &bytes, &rate, &bits, &channels, &context), c.streamOpens ? 1 : 0)
                << c.name;
            // Called whether or not the stream opened, and its result is ignored: what matters is
            // that no handle is left afterwards.
            ApcClose(&context);
            EXPECT_TRUE(NoOpenHandles(*files)) << c.name;
        }
    // A null context is refused with a plain 0, by the open as well as by the close.
    EXPECT_EQ(ApcOpen("apc\\Mono.apc", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ApcClose(nullptr), 0);
}

TEST_F(ApcReaderTest, AStereoStreamReadOf16384BytesDecodes4096FramesFrom4096CodeBytes)
{
    // With 20000 frames, two reads of 4096 stay well clear of the end, where other rules apply.
    const Bytes big = EncodeApc(MakeTone(20000, 2, 22050, 440, 9000), 22050, true);
    m_files.Add("apc\\Big.apc", big);
    CFileManager& files = m_files.Archived();
    ApcReaderContext context;
    context.files = &files;
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(ApcStreamOpen("apc\\Big.apc", &bytes, &rate, &bits, &channels, &context), 1);
    EXPECT_EQ(files.Tell(context.handle), 32);  // just after the header
    std::vector<int16_t> pcm(8192);
    // 16384 bytes are 4096 stereo frames of 4 bytes, and each frame is one code byte, so the file
    // position moves by 4096.
    ASSERT_EQ(ApcStreamRead(pcm.data(), 16384, &context), 1);
    // The header was kept at the open, not read again.
    EXPECT_EQ(files.Tell(context.handle), 32 + 4096);
    EXPECT_EQ(context.decoder.framesRemaining, 20000u - 4096);
    ASSERT_EQ(ApcStreamRead(pcm.data(), 16384, &context), 1);
    // The second read carries on from where the first stopped, with no code byte skipped or read
    // twice.
    EXPECT_EQ(files.Tell(context.handle), 32 + 8192);
    ApcClose(&context);
}

TEST_F(ApcReaderTest, AStreamReadInPiecesEqualsTheWholeAndRestartsAtTheEnd)
{
    for (CFileManager* files : m_files.Both())
        for (const Bytes* image : {&m_stereo, &m_mono}) {
            const char* name = image == &m_stereo ? "apc\\Stereo.apc" : "apc\\Mono.apc";
            ApcReaderContext context;
            context.files = files;
            uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
            ASSERT_EQ(ApcStreamOpen(name, &bytes, &rate, &bits, &channels, &context), 1);
            const std::vector<int16_t> expected = Decode(*image);
            std::vector<int16_t> pcm(expected.size());
            // Divides neither sound evenly, so the last read is a short one: 40000 bytes of stereo
            // end with 1360, and 14002 of mono with 202.
            const uint32_t piece = 2760;
            for (uint32_t at = 0; at < bytes; at += piece)
                ASSERT_EQ(ApcStreamRead(reinterpret_cast<uint8_t*>(pcm.data()) + at, std::min(piece, bytes - at),
                                        &context),
                          1);
            EXPECT_EQ(pcm, expected) << name;
            // Reaching the end sets restart, which marks that the next read begins the sound anew.
            EXPECT_TRUE(context.restart) << name;
            // Back at the start, the next read begins the sound again.
            ASSERT_EQ(ApcStreamSeek(32, 1, &context), 1);
            std::vector<int16_t> again(1000);
            ASSERT_EQ(ApcStreamRead(again.data(), 2000, &context), 1);
            // Matching the opening samples needs the predictor and step reset as well as the file
            // position; values kept from the end of the sound would give other samples.
            EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin())) << name;
            ApcClose(&context);
        }
}

TEST_F(ApcReaderTest, AStreamOfATruncatedFileEndsInSilence)
{
    ApcReaderContext context;
    context.files = &m_files.Loose();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(ApcStreamOpen("apc\\Truncated.apc", &bytes, &rate, &bits, &channels, &context), 1);
    // The filler is not 0, so the silence checked below must have been written by the read.
    std::vector<int16_t> pcm(bytes / 2, 0x5555);
    ASSERT_EQ(ApcStreamRead(pcm.data(), bytes, &context), 1);
    const std::vector<int16_t> expected = Decode(m_mono);
    // 3533 - 100 - 32 leaves 3401 code bytes, or 6802 samples. The other 199 of the 7001 must be
    // silent.
    const size_t held = (m_mono.size() - 100 - 32) * 2;
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + held, expected.begin()));
    EXPECT_TRUE(std::all_of(pcm.begin() + held, pcm.end(), [](int16_t s) { return s == 0; }));
    ApcClose(&context);
}

TEST_F(ApcReaderTest, SeekModes)
{
    ApcReaderContext context;
    context.files = &m_files.Loose();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(ApcStreamOpen("apc\\Mono.apc", &bytes, &rate, &bits, &channels, &context), 1);
    EXPECT_EQ(ApcStreamSeek(0, 2, &context), 1);
    EXPECT_EQ(ApcStreamSeek(-10, 4, &context), 1);
    // Three results are told apart: 1 for a seek that worked, 0 for one that failed or had no
    // context or handle, and -1 for a mode that is not accepted.
    EXPECT_EQ(ApcStreamSeek(0, 3, &context), -1);
    // Mode 1 counts from the start of the file, as the seek to 32 in the test above shows, so a
    // negative offset has nowhere to go.
    EXPECT_EQ(ApcStreamSeek(-10, 1, &context), 0);
    EXPECT_EQ(ApcStreamSeek(0, 1, nullptr), 0);
    ApcClose(&context);
    EXPECT_EQ(ApcStreamSeek(0, 1, &context), 0);  // no handle any more
}

}  // namespace
