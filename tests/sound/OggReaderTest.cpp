/*
 * Checks the Ogg reader at two levels: opening, reading, seeking and closing a sound as 16-bit
 * PCM, and the file functions underneath that act on a raw handle. An OggReaderContext carries the
 * file manager and the open handle from call to call, so its files member is set before an open,
 * and a close brings the handle back to 0. Sounds are encoded in the fixture and read through both
 * file managers where the source of the bytes could matter. Static and streamed opens share one
 * calling pattern but differ in how they arrive at the length.
 */
#include "sound/OggReader.h"
#include "tests/support/OggWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Bytes = std::vector<uint8_t>;

class OggReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two seconds of mono, and a short stereo tone at another rate, so that a mix-up of rate
        // or channel count shows in the answered format.
        m_mono = MakeTone(44100, 1, 22050, 440, 10000);
        m_stereo = MakeTone(11025, 2, 44100, 330, 8000);
        m_files.Add("ogg\\Mono.ogg", EncodeOgg(m_mono, 1, 22050));
        m_files.Add("ogg\\Stereo.ogg", EncodeOgg(m_stereo, 2, 44100));
        Bytes corrupt = EncodeOgg(m_mono, 1, 22050);
        corrupt.resize(200);
        m_files.Add("ogg\\Corrupt.ogg", corrupt);
        m_files.Add("ogg\\Text.ogg", Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g'});
    }

    std::vector<int16_t> m_mono, m_stereo;
    CSoundFiles m_files;
};

TEST_F(OggReaderTest, OpensWithTheStreamsFormatAndDecodesIt)
{
    struct Case {
        const char* name;
        const std::vector<int16_t>* samples;
        uint32_t rate, channels;
    };
    const Case cases[] = {{"ogg\\Mono.ogg", &m_mono, 22050, 1}, {"ogg\\Stereo.ogg", &m_stereo, 44100, 2}};
    for (CFileManager* files : m_files.Both())
        for (const Case& c : cases)
            for (const bool stream : {false, true}) {
                OggReaderContext context;
                context.files = files;
                uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
                // The static and the stream functions have the same signature, so one expression
                // picks either and the remaining checks serve both.
                ASSERT_EQ((stream ? OggStreamOpen : OggOpen)(c.name, &bytes, &rate, &bits, &channels, &context), 1)
                    << c.name;
                EXPECT_EQ(bytes, c.samples->size() * 2) << c.name;
                EXPECT_EQ(rate, c.rate);
                EXPECT_EQ(bits, 16u);
                EXPECT_EQ(channels, c.channels);
                Bytes pcm(bytes);
                ASSERT_EQ((stream ? OggStreamRead : OggRead)(pcm.data(), bytes, &context), 1) << c.name;
                // The codec is lossy, so the samples are compared by their signal-to-noise ratio
                // and not for equality.
                EXPECT_GT(SignalToNoise(*c.samples, PcmSamples(pcm)), 15) << c.name;
                // Nothing is left: a further read fails.
                EXPECT_EQ(OggRead(pcm.data(), 4, &context), 0);
                EXPECT_EQ(OggClose(&context), 1);
                EXPECT_EQ(context.handle, 0u);
                EXPECT_TRUE(NoOpenHandles(*files));
            }
}

TEST_F(OggReaderTest, MonoAt22050HzOf44100FramesIs88200Bytes)
{
    OggReaderContext context;
    context.files = &m_files.Archived();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(OggOpen("ogg\\Mono.ogg", &bytes, &rate, &bits, &channels, &context), 1);
    EXPECT_EQ(bytes, 88200u);
    EXPECT_EQ(channels, 1u);
    OggClose(&context);
}

TEST_F(OggReaderTest, AReadTheDecoderCanOnlyPartlyFillFails)
{
    OggReaderContext context;
    context.files = &m_files.Loose();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(OggStreamOpen("ogg\\Mono.ogg", &bytes, &rate, &bits, &channels, &context), 1);
    Bytes pcm(bytes + 1000);
    EXPECT_EQ(OggStreamRead(pcm.data(), bytes - 1000, &context), 1);
    // The first read took 87200 of the 88200 bytes, so 1000 remain. Asking for 2000 answers 0: a
    // short read counts as a failure, not as a smaller success.
    EXPECT_EQ(OggStreamRead(pcm.data(), 2000, &context), 0);
    OggClose(&context);
}

TEST_F(OggReaderTest, AStaticSoundIsWhatTheFileDecodesToWhateverItsLastPageClaims)
{
    const uint32_t claimed = 0x1FFFFFF0;
    // Two pages of sound (the first page's granule stays true), the last one raised.
    const Bytes ogg = EncodeOgg(MakeNoise(8000, 1, 7, 8000), 1, 22050, 1.0f);
    m_files.Add("ogg\\Claims.ogg", RaiseLastGranule(ogg, claimed));
    for (CFileManager* files : m_files.Both()) {
        OggReaderContext context;
        context.files = files;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        ASSERT_EQ(OggOpen("ogg\\Claims.ogg", &bytes, &rate, &bits, &channels, &context), 1);
        // The frames held, and at most the rest of the last block decoded.
        EXPECT_GE(bytes, 8000u * 2);
        // Mono 16-bit sound takes two bytes a frame, so the length must lie between 16000 and
        // 20096 bytes, however many frames the last page claims.
        EXPECT_LE(bytes, (8000u + 2048) * 2);
        Bytes pcm(bytes + 2);
        EXPECT_EQ(OggRead(pcm.data(), bytes, &context), 1);
        // One sample more than the answered length already fails, so that length is exactly what
        // can be read.
        EXPECT_EQ(OggRead(pcm.data(), 2, &context), 0);
        OggClose(&context);
        // A stream plays until the decoder runs out: its open answers the claim.
        ASSERT_EQ(OggStreamOpen("ogg\\Claims.ogg", &bytes, &rate, &bits, &channels, &context), 1);
        EXPECT_EQ(bytes, claimed * 2);
        OggClose(&context);
        EXPECT_TRUE(NoOpenHandles(*files));
    }
}

TEST_F(OggReaderTest, FilesThatDoNotOpenLeaveNoHandle)
{
    for (CFileManager* files : m_files.Both())
        for (const char* name : {"ogg\\Corrupt.ogg", "ogg\\Text.ogg", "ogg\\Missing.ogg"}) {
            OggReaderContext context;
            context.files = files;
            uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
            EXPECT_EQ(OggOpen(name, &bytes, &rate, &bits, &channels, &context), 0) << name;
            EXPECT_EQ(context.handle, 0u) << name;
            EXPECT_TRUE(NoOpenHandles(*files)) << name;
            // Closing succeeds even though the open failed, so a caller can close without checking
            // first; a null context, below, answers 0 instead.
            EXPECT_EQ(OggClose(&context), 1);
        }
    EXPECT_EQ(OggOpen("ogg\\Mono.ogg", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(OggClose(nullptr), 0);
    EXPECT_EQ(OggRead(nullptr, 4, nullptr), 0);
}

TEST_F(OggReaderTest, SeeksOnlyFromTheStart)
{
    OggReaderContext context;
    context.files = &m_files.Archived();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(OggStreamOpen("ogg\\Stereo.ogg", &bytes, &rate, &bits, &channels, &context), 1);
    Bytes first(4000), again(4000);
    ASSERT_EQ(OggStreamRead(first.data(), 4000, &context), 1);
    EXPECT_EQ(OggStreamSeek(0, 2, &context), -1);
    EXPECT_EQ(OggStreamSeek(0, 4, &context), -1);
    // Origin 1 means the start here, while OggFileSeek further down takes 0 for it. Rewinding must
    // make the second read return the same 4000 bytes as the first.
    EXPECT_EQ(OggStreamSeek(0, 1, &context), 0);
    ASSERT_EQ(OggStreamRead(again.data(), 4000, &context), 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(OggStreamSeek(1 << 30, 1, &context), 0);  // past the file
    // A result of 0 does not prove that the position moved: a null context and a target past the
    // file answer it too, and -1 marks a refused origin.
    EXPECT_EQ(OggStreamSeek(0, 1, nullptr), 0);
    OggClose(&context);
}

TEST_F(OggReaderTest, TheReadFunctionCountsWholeItemsAndSetsErrno)
{
    CFileManager& files = m_files.Loose();
    OggReaderContext context;
    context.files = &files;
    ASSERT_TRUE(files.Open(context.handle, "ogg\\Text.ogg", "rb"));
    char buffer[16];
    // A stale value is planted so that the check below proves the read clears errno itself.
    errno = 5;
    EXPECT_EQ(OggFileRead(buffer, 3, 5, &context), 2u);  // 7 bytes: two whole items of 3
    EXPECT_EQ(errno, 0);
    errno = 5;
    // The first read also consumed the seventh byte, which made no whole item of 3; otherwise one
    // item of 1 byte would still come back here.
    EXPECT_EQ(OggFileRead(buffer, 1, 4, &context), 0u);  // at the end
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(OggFileTell(&context), 7);
    EXPECT_EQ(OggFileSeek(&context, 2, 0), 0);
    EXPECT_EQ(OggFileTell(&context), 2);
    EXPECT_EQ(OggFileSeek(&context, 0, 3), -1);
    EXPECT_EQ(OggFileClose(&context), 0);
    EXPECT_EQ(context.handle, 0u);
    errno = 0;
    // The close has set the handle to 0. The count is 0 as it is at the end of the file, so errno
    // is what tells a failure from the end.
    EXPECT_EQ(OggFileRead(buffer, 1, 4, &context), 0u);  // an unknown handle
    EXPECT_EQ(errno, 1);
    EXPECT_EQ(OggFileTell(&context), -1);
}

}  // namespace
