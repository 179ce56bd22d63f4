/*
 * Checks the wave reader that finds its files through a process-wide archive source. With a source
 * set, MakeMmioName marks a name with VBFM and the open goes into the archive; without one the
 * name stays as it is and means a host file. SetUp installs the procedure, writes an archive of
 * sample waves and opens it, but leaves the source unset, so each test chooses when to set it.
 * TearDown clears the source before the archive member is destroyed.
 */
#include "files/bigfile/BigFileManager.h"
#include "sound/WaveFileReader.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kPcm = PcmBytes(MakeTone(200, 2, 22050, 440, 7000));

class WaveFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallVBFMProc());
        CBigFileWriter writer;
        // Only this wave is stored compressed, so reads and seeks on it also go through the
        // archive's unpacking.
        writer.AddFile("music\\a.wav", MakeWav(2, 22050, 16, kPcm), CBigFileWriter::Storage::Compressed);
        // The four fmt sizes mark the limit of this reader: 16 and 20 bytes open, 22 and 40 do
        // not. The WAV reader tested in WavReaderTest accepts 40.
        writer.AddFile("music\\fmt16.wav", CRiffWriter().Format(1, 1, 8000, 8, 16).Data(kPcm).Build());
        writer.AddFile("music\\fmt20.wav", CRiffWriter().Format(1, 1, 8000, 8, 20).Data(kPcm).Build());
        writer.AddFile("music\\fmt22.wav", CRiffWriter().Format(1, 1, 8000, 8, 22).Data(kPcm).Build());
        writer.AddFile("music\\fmt40.wav", CRiffWriter().Format(1, 1, 8000, 8, 40).Data(kPcm).Build());
        writer.AddFile("music\\nodata.wav", CRiffWriter().Format(1, 1, 8000, 8).Build());
        ASSERT_TRUE(writer.WriteTo(m_folder.File("sounds.bf")));
        m_archive.Initialize(kBigFileLibraryVersion);
        ASSERT_TRUE(m_archive.OpenArchive(m_folder.File("sounds.bf")));
    }
    void TearDown() override
    {
        // The source is global and points at this fixture's archive; left set, it would dangle
        // once the fixture is gone.
        SetWaveBigFileSource(nullptr);
        RemoveVBFMProc();
    }

    // Opens name as the library does (its name converted first) and reads it whole.
    static Bytes Load(const std::string& name, int32_t& result)
    {
        WaveReaderContext context;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        // The name is converted at each call, so the source set at that moment decides between
        // archive and host file.
        result = WaveFileOpen(MakeMmioName(name.c_str()).c_str(), &bytes, &rate, &bits, &channels, &context);
        Bytes data(bytes);
        // A read that fails after a good open gives the one byte 0xEE, so it cannot pass for the
        // expected data; a failed open is told by result.
        if (result && !WaveFileRead(data.data(), bytes, &context))
            data = {0xEE};
        WaveFileClose(&context);
        return data;
    }

    CTemporaryFolder m_folder;
    CBigFileManager m_archive;
};

TEST_F(WaveFileReaderTest, NamesBothWays)
{
    EXPECT_EQ(MakeMmioName("music\\a.wav"), "music\\a.wav");
    SetWaveBigFileSource(&m_archive);
    EXPECT_EQ(MakeMmioName("music\\a.wav"), "music\\a.VBFM+wav");
    // The mark goes before the last extension; the dot in the folder "a.b" is left alone and the
    // letter case is kept.
    EXPECT_EQ(MakeMmioName("sound\\a.b\\c.WAV"), "sound\\a.b\\c.VBFM+WAV");
}

TEST_F(WaveFileReaderTest, WithoutASourceNamesAreHostFiles)
{
    std::filesystem::create_directories(m_folder.Path() / "music");
    const Bytes wav = MakeWav(2, 22050, 16, kPcm);
    std::ofstream(m_folder.File("music/loose.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    int32_t result = 0;
    // The file was created with a forward slash and is opened with backslashes, so the host path
    // must be translated on the way.
    EXPECT_EQ(Load(m_folder.Path().string() + "\\music\\loose.wav", result), kPcm);
    EXPECT_EQ(result, 1);
    Load("music\\a.wav", result);  // only in the archive
    EXPECT_EQ(result, 0);
}

TEST_F(WaveFileReaderTest, WithASourceNamesOpenInsideTheArchive)
{
    SetWaveBigFileSource(&m_archive);
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {{"music\\a.wav", true},       {"music\\fmt16.wav", true}, {"music\\fmt20.wav", true},
                          {"music\\fmt22.wav", false},  {"music\\fmt40.wav", false}, {"music\\nodata.wav", false},
                          {"music\\missing.wav", false}};
    for (const Case& c : cases) {
        // Starts at -1, so an open that gave neither 0 nor 1 would fail the row.
        int32_t result = -1;
        const Bytes data = Load(c.name, result);
        EXPECT_EQ(result, c.opens ? 1 : 0) << c.name;
        if (c.opens)
            EXPECT_EQ(data, kPcm) << c.name;
    }
}

TEST_F(WaveFileReaderTest, AWaveIsReadAgainFromItsFirstSourceAndSeeksByMode)
{
    SetWaveBigFileSource(&m_archive);
    WaveReaderContext context;
    const std::string name = MakeMmioName("music\\a.wav");
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_EQ(WaveFileOpen(name.c_str(), &bytes, &rate, &bits, &channels, &context), 1);
    // The open notes the source in the context, which is what the second open below depends on.
    EXPECT_EQ(context.source, &m_archive);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(channels, 2u);
    const int32_t start = WaveFileSeek(0, 2, &context);
    EXPECT_EQ(start, 44);
    EXPECT_EQ(WaveFileSeek(0, 3, &context), -1);
    // The data is the last chunk, so two bytes before the end of the file is also two bytes before
    // the end of the data.
    EXPECT_EQ(WaveFileSeek(-2, 4, &context), start + int32_t(kPcm.size()) - 2);
    EXPECT_EQ(WaveFileSeek(start, 1, &context), start);
    SetWaveBigFileSource(nullptr);
    // The same marked name opens again with no global source, through the one kept in the context.
    // The check after it proves that the open does not put the global one back.
    ASSERT_EQ(WaveFileOpen(name.c_str(), &bytes, &rate, &bits, &channels, &context), 1);
    EXPECT_EQ(GetWaveBigFileSource(), nullptr);
    Bytes data(bytes);
    EXPECT_EQ(WaveFileRead(data.data(), bytes, &context), 1);
    EXPECT_EQ(data, kPcm);
    EXPECT_EQ(WaveFileRead(data.data(), 4, &context), 0);  // past the data: nothing more
    EXPECT_EQ(WaveFileClose(&context), 1);
    // With a null context this seek answers -1, unlike WavStreamSeek, which answers 0.
    EXPECT_EQ(WaveFileSeek(0, 1, nullptr), -1);
}

}  // namespace
