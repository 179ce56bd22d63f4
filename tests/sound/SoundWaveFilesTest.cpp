/*
 * Loads, streams and plays WAV data through the sound library and compares the mixed output with
 * the source samples. SetUp writes the same short wave as a loose host file and as an archive
 * entry, beside a long wave and one without data. The manager finds archive entries once
 * SetBigFileSource has been given the archive, so each test picks its source before it loads.
 * Played runs the mixer and drops the leading silence, which lets StartsWith compare from the
 * first sample. The last test follows the count of managers that share the installed file
 * procedure.
 */
#include "files/bigfile/BigFileManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerFlat.h"
#include "sound/WaveFileReader.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/NullAudio.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundLibraryFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using TestSupport::CSoundLibraryFixture;

namespace {

using Bytes = std::vector<uint8_t>;

// 22050 frames of 4 bytes are 88200 bytes, not a whole number of 2760-byte segments; 32 segments
// make 88320.
constexpr uint32_t kStreamBuffer = 32 * 2760;  // one second of 22050 Hz 16-bit stereo in segments

// 16-bit stereo PCM with no two frames alike and no silent frame.
Bytes Counting(uint32_t bytes)
{
    Bytes pcm(bytes);
    // A size that is no multiple of 4 would leave its last bytes zero; the sizes used here, 4000
    // and 132480, are whole frames.
    for (uint32_t i = 0; i + 3 < bytes; i += 4) {
        // Stays within 1 to 30000, which fits a signed 16-bit sample and is never 0. A zero first
        // frame would be cut off with the silence in Played.
        const auto value = uint16_t((i / 4) % 30000 + 1);
        // The right channel is the left one negated, so swapped or merged channels fail the
        // comparison. The first frame is 1 and -1, stored low byte first as 01 00 FF FF.
        const auto negative = uint16_t(-int16_t(value));
        pcm[i] = uint8_t(value), pcm[i + 1] = uint8_t(value >> 8);
        pcm[i + 2] = uint8_t(negative), pcm[i + 3] = uint8_t(negative >> 8);
    }
    return pcm;
}

// 1000 frames, about 45 ms: fits the stream buffer, so opening it as a stream yields a plain wave.
const Bytes kShort = Counting(4000);
// One and a half buffers, 132480 bytes or about 1.5 s, so the buffer has to be refilled while it
// plays.
const Bytes kLong = Counting(kStreamBuffer * 3 / 2);

// A manager on the null device, an archive of WAV files and a loose copy of one.
class SoundWaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CBigFileWriter writer;
        // Stored compressed, so the tests on the short wave also cover unpacking; the long one
        // uses the default storage.
        writer.AddFile("snd\\short.wav", MakeWav(2, 22050, 16, kShort), CBigFileWriter::Storage::Compressed);
        writer.AddFile("snd\\long.wav", MakeWav(2, 22050, 16, kLong));
        // A format chunk and no data chunk, for the case where the entry exists but cannot be
        // opened as a wave.
        writer.AddFile("snd\\nodata.wav", CRiffWriter().Format(1, 2, 22050, 16).Build());
        ASSERT_TRUE(writer.WriteTo(m_folder.File("sounds.bf")));
        m_archive.Initialize(kBigFileLibraryVersion);
        ASSERT_TRUE(m_archive.OpenArchive(m_folder.File("sounds.bf")));
        // The stream below creates a file but no folder, and without one it would fail silently.
        std::filesystem::create_directories(m_folder.Path() / "snd");
        const Bytes loose = MakeWav(2, 22050, 16, kShort);
        std::ofstream(m_folder.File("snd/loose.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(loose.data()), std::streamsize(loose.size()));
    }
    // The manager was handed a bare pointer to m_archive; it is taken back while the archive still
    // exists.
    void TearDown() override { Manager().SetBigFileSource(nullptr); }

    CSoundManager& Manager() { return m_library.Manager(); }
    std::string Loose() { return m_folder.Path().string() + "\\snd\\loose.wav"; }

    // Runs until the sound has played, answering the mixed samples from its first sound.
    std::vector<int16_t> Played(uint32_t milliseconds)
    {
        const std::vector<int16_t> mixed = m_library.Run(milliseconds);
        const auto first = std::find_if(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; });
        // Samples are interleaved, so the start is rounded down to an even index to keep left and
        // right in place: a first sound at 7 starts the result at 6. All silence gives an empty
        // result.
        return std::vector<int16_t>(mixed.begin() + (first - mixed.begin()) / 2 * 2, mixed.end());
    }
    static bool StartsWith(const std::vector<int16_t>& played, const Bytes& pcm)
    {
        const std::vector<int16_t> expected = TestSupport::Samples16(pcm);
        // The size is tested first because std::equal would read past the end of a shorter
        // recording. Samples after the expected ones are ignored, since the run lasts longer than
        // the wave.
        return played.size() >= expected.size() && std::equal(expected.begin(), expected.end(), played.begin());
    }

    CTemporaryFolder m_folder;
    CBigFileManager m_archive;
    CSoundLibraryFixture m_library;
};

TEST_F(SoundWaveFilesTest, LoadsHostFilesWithoutASourceAndArchiveEntriesWithOne)
{
    SoundWave loose;
    ASSERT_EQ(Manager().LoadWaveFile(Loose().c_str(), &loose, 0), 1) << Manager().GetLastErrorString();
    EXPECT_TRUE(std::equal(kShort.begin(), kShort.end(), loose.data.begin()));
    EXPECT_EQ(loose.format.nSamplesPerSec, 22050u);
    EXPECT_TRUE(loose.flags & WaveFlag::kOwnsUserData);
    SoundWave archived;
    // The same name fails here and succeeds below, so the source alone decides where it is looked
    // up. The failed load leaves the wave usable for the second try.
    EXPECT_EQ(Manager().LoadWaveFile("snd\\short.wav", &archived, 0), 0);  // not a host file
    EXPECT_EQ(Manager().GetLastError(), SoundError::kReaderOpen);
    EXPECT_EQ(Manager().SetBigFileSource(&m_archive), 1);
    ASSERT_EQ(Manager().LoadWaveFile("snd\\short.wav", &archived, 0), 1) << Manager().GetLastErrorString();
    // The stored name is not the one passed in: it carries VBFM, the code under which the last
    // test looks up the file procedure.
    EXPECT_EQ(archived.name, "snd\\short.VBFM+wav");
    EXPECT_TRUE(std::equal(kShort.begin(), kShort.end(), archived.data.begin()));
    EXPECT_EQ(Manager().FreeWave(&loose), 1);  // the reader state goes with each wave
    EXPECT_EQ(Manager().FreeWave(&archived), 1);
}

TEST_F(SoundWaveFilesTest, AWaveOnDiskRereadsFromTheSourceItWasFirstReadFrom)
{
    Manager().SetBigFileSource(&m_archive);
    SoundWave wave;
    // With kOnDisk the load succeeds but keeps no samples; they are read when the wave is played.
    ASSERT_EQ(Manager().LoadWaveFile("snd\\short.wav", &wave, WaveFlag::kOnDisk), 1);
    EXPECT_TRUE(wave.data.empty());
    // With the source gone, the play below can only find the entry if the wave remembers where it
    // was first read from.
    Manager().SetBigFileSource(nullptr);
    ASSERT_EQ(Manager().PlaySound2D(&wave, 0), 1) << Manager().GetLastErrorString();
    EXPECT_TRUE(StartsWith(Played(300), kShort));
    EXPECT_EQ(GetWaveBigFileSource(), nullptr);  // the swap was undone
    EXPECT_EQ(Manager().FreeWave(&wave), 1);
}

TEST_F(SoundWaveFilesTest, FailuresKeepNothingAndSayWhy)
{
    Manager().SetBigFileSource(&m_archive);
    // A library that was not opened; its calls must fail with kNotOpened even when their arguments
    // are good.
    CSoundLibraryFixture closed(0);
    SoundWave wave;
    SoundHandle* handle = nullptr;
    // For kBadArgument the detail is the position of the bad argument, counted from 1: a null
    // handle in OpenWaveStream2D is 3. The other errors here give 0.
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t code, detail;
    };
    const Case cases[] = {
        {"closed", [&] { return closed.Manager().LoadWaveFile("snd\\short.wav", &wave, 0); }, SoundError::kNotOpened, 0},
        {"no name", [&] { return Manager().LoadWaveFile(nullptr, &wave, 0); }, SoundError::kBadArgument, 1},
        {"no wave", [&] { return Manager().LoadWaveFile("snd\\short.wav", nullptr, 0); }, SoundError::kBadArgument, 2},
        {"missing", [&] { return Manager().LoadWaveFile("snd\\none.wav", &wave, 0); }, SoundError::kReaderOpen, 0},
        {"no data", [&] { return Manager().LoadWaveFile("snd\\nodata.wav", &wave, 0); }, SoundError::kReaderOpen, 0},
        {"stream closed", [&] { return closed.Manager().OpenWaveStream2D("snd\\long.wav", 0, &handle); },
         SoundError::kNotOpened, 0},
        {"stream no name", [&] { return Manager().OpenWaveStream2D(nullptr, 0, &handle); }, SoundError::kBadArgument,
         1},
        {"stream no handle", [&] { return Manager().OpenWaveStream2D("snd\\long.wav", 0, nullptr); },
         SoundError::kBadArgument, 3},
        {"stream missing", [&] { return Manager().OpenWaveStream2D("snd\\none.wav", 0, &handle); },
         SoundError::kReaderOpen, 0},
        {"3D stream without parameters", [&] { return Manager().OpenWaveStream3D("snd\\long.wav", nullptr, 0, &handle); },
         SoundError::kBadArgument, 2},
        {"play once missing", [&] { return Manager().PlayWaveFileOnce("snd\\none.wav"); }, SoundError::kReaderOpen, 0},
        {"play once closed", [&] { return closed.Manager().PlayWaveFileOnce("snd\\short.wav"); },
         SoundError::kNotOpened, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        // The label picks the manager whose error is read, so a case that calls the closed library
        // needs the word "closed" in its name.
        CSoundManager& manager = std::string(c.what).find("closed") != std::string::npos ? closed.Manager() : Manager();
        EXPECT_EQ(manager.GetLastError(), c.code) << c.what;
        EXPECT_EQ(manager.GetLastErrorDetail(), c.detail) << c.what;
        EXPECT_EQ(handle, nullptr) << c.what;
    }
    // Covers all the cases together, including those that got as far as the reader.
    EXPECT_EQ(Manager().GetBufferBytes(), 0);
}

TEST_F(SoundWaveFilesTest, StreamsPlayFromTheArchiveAndReleaseTheirReader)
{
    Manager().SetBigFileSource(&m_archive);
    SoundHandle* handle = nullptr;
    // The callback does nothing; the test only checks that it arrives in the handle.
    const CSoundManager::StreamEvents events = {[](CSoundManager*, SoundHandle*, void*) {}, nullptr, nullptr};
    ASSERT_EQ(Manager().OpenWaveStream2DEx(&events, "snd\\long.wav", 0, &handle), 1)
        << Manager().GetLastErrorString();
    EXPECT_NE(handle->instance, nullptr);  // longer than the buffer: streamed
    EXPECT_EQ(handle->onEnd, events.onEnd);
    EXPECT_TRUE(handle->flags & WaveFlag::kOwnsUserData);
    std::vector<int16_t> mixed;
    // At most 400 steps of 5 ms, 2 s for a 1.5 s wave, so a stream that never ends fails the test
    // instead of hanging it.
    for (int step = 0; step < 400 && Manager().IsSoundPlaying(handle); ++step) {
        const std::vector<int16_t> part = m_library.Run(5);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    // No rounding to a frame is needed: the first left sample of kLong is 1, so the first nonzero
    // sample already starts a frame.
    const auto first = std::find_if(mixed.begin(), mixed.end(), [](int16_t s) { return s != 0; });
    EXPECT_TRUE(StartsWith(std::vector<int16_t>(first, mixed.end()), kLong));
    EXPECT_EQ(Manager().ReleaseSound(handle), 1);

    ASSERT_EQ(Manager().OpenWaveStream2D("snd\\short.wav", 0, &handle), 1);
    EXPECT_EQ(handle->instance, nullptr);  // shorter than the buffer: a wave the handle holds
    EXPECT_TRUE(StartsWith(Played(300), kShort));
    // The handle holds the short wave, so the byte count drops to 0 only with this release.
    EXPECT_EQ(Manager().ReleaseSound(handle), 1);
    EXPECT_EQ(Manager().GetBufferBytes(), 0);
}

TEST_F(SoundWaveFilesTest, PlayOnceFreesItsWaveAfterTheEnd)
{
    // The Snd_ functions take the manager as their first argument and act on it; its own methods
    // then show the result.
    ASSERT_EQ(Snd_SetBigFileSource(&Manager(), &m_archive), 1);
    ASSERT_EQ(Snd_PlayWaveFileOnce(&Manager(), "snd\\short.wav"), 1) << Manager().GetLastErrorString();
    // The caller gets no handle or wave to free, so the buffer count is how the test sees the wave
    // come and go.
    EXPECT_EQ(Manager().GetBufferBytes(), int32_t(kShort.size()));
    EXPECT_TRUE(StartsWith(Played(300), kShort));
    // The count is read after this call; the test does not promise that the wave is gone any
    // earlier.
    Manager().UpdateNotifications();
    EXPECT_EQ(Manager().GetBufferBytes(), 0);
}

TEST(SoundWaveFileProcedure, StaysInstalledWhileAnyManagerExists)
{
    // Managers that exist outside this test count too, so the checks are relative to this value.
    const int32_t before = GetVBFMProcUses();
    auto first = std::make_unique<CSoundManager>();
    auto second = std::make_unique<CSoundManager>();
    EXPECT_EQ(GetVBFMProcUses(), before + 2);
    first.reset();
    EXPECT_EQ(GetVBFMProcUses(), before + 1);
    // kMmioFindProc only looks the code up, which is why the procedure argument can be null.
    EXPECT_NE(Platform::MmioInstallIOProc(Platform::MakeFourCC('V', 'B', 'F', 'M'), nullptr, Platform::kMmioFindProc),
              nullptr);
    second.reset();
    EXPECT_EQ(GetVBFMProcUses(), before);
    // The procedure must be gone only if no other manager was using it at the start. The last
    // check likewise skips RemoveVBFMProc in that case.
    if (before == 0)
        EXPECT_EQ(Platform::MmioInstallIOProc(Platform::MakeFourCC('V', 'B', 'F', 'M'), nullptr,
                                              Platform::kMmioFindProc),
                  nullptr);
    EXPECT_FALSE(before == 0 && RemoveVBFMProc());  // nothing left to remove
}

}  // namespace
