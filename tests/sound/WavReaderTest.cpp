/*
 * Checks the WAV reader against RIFF images built in the test: which headers open, what size,
 * format and bytes come out, where seeks land, and what bad calls return. The fixture installs the
 * FAST I/O procedure around each of its tests, because a WAV does not open without it. The tests
 * then go through both file managers of CSoundFiles, loose and archived, and most data checks use
 * the static and the stream functions alike. A context carries the state from open to read, seek
 * and close, and must name its file manager before the open. The FastIOProcTest cases stand
 * outside the fixture, since they count the installs themselves.
 */
#include "sound/WavReader.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/SoundSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

class WavReaderTest : public ::testing::Test {
protected:
    // Installs are counted, so each one here needs its removal in TearDown; a use left over would
    // fail the zero check in InstalledExactlyWhileUsed.
    void SetUp() override { InstallFastIOProc(); }
    void TearDown() override { RemoveFastIOProc(); }

    struct Opened {
        int32_t result = 0;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        Bytes data;
    };

    // One full open, read and close through either the static or the stream functions. The close
    // also runs after a failed open, so callers can check for open handles whatever the result
    // was.
    static Opened OpenAndRead(CFileManager& files, const char* name, bool stream)
    {
        WavReaderContext context;
        context.files = &files;
        Opened o;
        o.result = (stream ? WavStreamOpen : WavOpen)(name, &o.bytes, &o.rate, &o.bits, &o.channels, &context);
        if (o.result) {
            o.data.resize(o.bytes);
            // A failed read leaves the single byte 0xEE, which equals neither kPcm8 nor the tone
            // data, so the caller's comparison fails instead of passing on a zeroed buffer.
            if (!(stream ? WavStreamRead : WavRead)(o.data.data(), o.bytes, &context))
                o.data = {0xEE};
        }
        WavClose(&context);
        return o;
    }
};

const Bytes kPcm16 = PcmBytes(MakeTone(101, 2, 22050, 440, 9000));
const Bytes kPcm8 = {0x80, 0x90, 0xA0, 0x70, 0x60};  // odd: the data chunk has a pad byte
// Three bytes, so a pad byte follows it; a reader that steps by the bare size would look for the
// fmt chunk one byte too early.
const Bytes kOddList = {'a', 'b', 'c'};

TEST_F(WavReaderTest, RiffTable)
{
    // The format fields have defaults so that rows that must not open can leave them out; they are
    // compared only for rows that open.
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        uint32_t channels = 0, bits = 0, rate = 0;
    };
    // The first seven rows open, the rest must be refused. In "data past its RIFF" the data chunk
    // claims 1 << 20 = 1048576 bytes while the RIFF size is left as the writer made it; the test
    // with a huge RIFF size below shows the claim that is accepted.
    const Case cases[] = {
        {"16-bit stereo", MakeWav(2, 22050, 16, kPcm16), true, 2, 16, 22050},
        {"8-bit mono", MakeWav(1, 11025, 8, kPcm8), true, 1, 8, 11025},
        {"16-bit mono", MakeWav(1, 44100, 16, kPcm16), true, 1, 16, 44100},
        {"8-bit stereo", MakeWav(2, 8000, 8, kPcm16), true, 2, 8, 8000},
        {"40-byte fmt", CRiffWriter().Format(1, 2, 22050, 16, 40).Data(kPcm16).Build(), true, 2, 16, 22050},
        {"odd chunk before fmt",
         CRiffWriter().Chunk("LIST", kOddList).Format(1, 1, 22050, 16).Data(kPcm16).Build(), true, 1, 16, 22050},
        {"odd fmt", CRiffWriter().Format(1, 1, 22050, 16, 17).Data(kPcm16).Build(), true, 1, 16, 22050},
        {"data before fmt", CRiffWriter().Data(kPcm16).Format(1, 2, 22050, 16).Build(), false},
        {"fmt under 16", CRiffWriter().Format(1, 2, 22050, 16, 14).Data(kPcm16).Build(), false},
        {"data size 0", MakeWav(2, 22050, 16, {}), false},
        {"format tag 2", CRiffWriter().Format(2, 2, 22050, 16).Data(kPcm16).Build(), false},
        {"0 channels", MakeWav(0, 22050, 16, kPcm16), false},
        {"3 channels", MakeWav(3, 22050, 16, kPcm16), false},
        {"rate 0", MakeWav(2, 0, 16, kPcm16), false},
        {"4 bits", MakeWav(1, 22050, 4, kPcm16), false},
        {"no data", CRiffWriter().Format(1, 2, 22050, 16).Build(), false},
        {"not WAVE", CRiffWriter("AVI ").Format(1, 2, 22050, 16).Data(kPcm16).Build(), false},
        {"data past its RIFF", CRiffWriter().Format(1, 2, 22050, 16).Chunk("data", kPcm16, 1 << 20).Build(), false},
        {"empty file", {}, false},
    };
    CSoundFiles files;
    // Files are named by row index, because the row names are only labels for messages; the second
    // loop builds the same names again to open them.
    for (size_t i = 0; i < std::size(cases); ++i)
        files.Add("wav\\Case" + std::to_string(i) + ".wav", cases[i].file);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = "wav\\Case" + std::to_string(i) + ".wav";
        for (CFileManager* manager : files.Both()) {
            for (const bool stream : {false, true}) {
                const Opened o = OpenAndRead(*manager, name.c_str(), stream);
                const std::string where = std::string(c.name) + (manager == &files.Loose() ? " loose" : " archived") +
                                          (stream ? " stream" : " static");
                EXPECT_EQ(o.result, c.opens ? 1 : 0) << where;
                EXPECT_TRUE(NoOpenHandles(*manager)) << where;
                // Also skips a row that should have opened but did not: that is already reported,
                // and its zeroed fields would only add noise.
                if (!c.opens || !o.result)
                    continue;
                EXPECT_EQ(o.channels, c.channels) << where;
                EXPECT_EQ(o.bits, c.bits) << where;
                EXPECT_EQ(o.rate, c.rate) << where;
                // The 8-bit mono row is the one opening row that holds kPcm8. The 8-bit stereo row
                // holds the kPcm16 bytes, taken as plain payload.
                EXPECT_EQ(o.data, c.bits == 8 && c.channels == 1 ? kPcm8 : kPcm16) << where;
            }
        }
    }
}

TEST_F(WavReaderTest, AReadPastTheDataFailsAndAMissingFileDoesNotOpen)
{
    CSoundFiles files;
    files.Add("Door.wav", MakeWav(1, 8000, 8, kPcm8));
    for (CFileManager* manager : files.Both()) {
        WavReaderContext context;
        context.files = manager;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        // Stored as "Door.wav" and asked for in capitals: the lookup must ignore case in both
        // managers. It is an assertion because the buffer size below comes from this open.
        ASSERT_EQ(WavOpen("DOOR.WAV", &bytes, &rate, &bits, &channels, &context), 1);
        // Eight bytes more than the data: the file holds 5, so the read asks for 13 and must fail
        // as a whole.
        Bytes data(bytes + 8);
        EXPECT_EQ(WavRead(data.data(), uint32_t(data.size()), &context), 0);
        EXPECT_EQ(WavRead(nullptr, 1, &context), 0);
        EXPECT_EQ(WavClose(&context), 1);
        // The closed context is used again, and the failed open must leave no handle behind.
        EXPECT_EQ(WavOpen("Window.wav", &bytes, &rate, &bits, &channels, &context), 0);
        EXPECT_TRUE(NoOpenHandles(*manager));
    }
    EXPECT_EQ(WavOpen("Door.wav", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(WavRead(nullptr, 0, nullptr), 0);
    EXPECT_EQ(WavClose(nullptr), 0);
}

TEST_F(WavReaderTest, ADataChunkThatClaimsMoreThanTheFileGivesWhatTheFileHolds)
{
    // RIFF size 0x7FFFFFF0, "data" claims 0x7FFFFF00 bytes and holds 2000.
    const Bytes held = PcmBytes(MakeTone(1000, 1, 22050, 440, 9000));
    Bytes wav = CRiffWriter().Format(1, 1, 22050, 16).Chunk("data", held, 0x7FFFFF00).Build();
    // Little-endian, written over bytes 4 to 7, right after the "RIFF" code. Without it the file
    // would have the shape of the table's "data past its RIFF" row, which does not open.
    const Bytes riffSize = {0xF0, 0xFF, 0xFF, 0x7F};
    std::copy(riffSize.begin(), riffSize.end(), wav.begin() + 4);
    // 12 bytes of RIFF header, 24 of fmt chunk, 8 of data header and 2000 held. This proves that
    // the writer stored the false size without storing that many bytes.
    ASSERT_EQ(wav.size(), 2044u);
    CSoundFiles files;
    files.Add("wav\\Long.wav", wav);
    for (CFileManager* manager : files.Both())
        for (const bool stream : {false, true}) {
            const Opened o = OpenAndRead(*manager, "wav\\Long.wav", stream);
            EXPECT_EQ(o.result, 1) << stream;
            EXPECT_EQ(o.bytes, 2000u) << stream;
            EXPECT_EQ(o.data, held) << stream;
            EXPECT_TRUE(NoOpenHandles(*manager));
        }
}

TEST_F(WavReaderTest, StreamSeekModes)
{
    CSoundFiles files;
    const Bytes wav = MakeWav(2, 22050, 16, kPcm16);
    files.Add("Rain.wav", wav);
    for (CFileManager* manager : files.Both()) {
        WavReaderContext context;
        context.files = manager;
        uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
        ASSERT_EQ(WavStreamOpen("Rain.wav", &bytes, &rate, &bits, &channels, &context), 1);
        // Offset 0 in mode 2 straight after the open answers the place where the data begins: 12 +
        // 24 + 8 = 44.
        const int32_t dataStart = WavStreamSeek(0, 2, &context);
        EXPECT_EQ(dataStart, 44);
        // Mode 4 counts from the end of the file, so a negative offset goes back into the data.
        EXPECT_EQ(WavStreamSeek(-4, 4, &context), int32_t(wav.size()) - 4);
        // Mode 1 counts from the start of the file. This brings the position back to the data, and
        // the full read below works only if the two refused modes in between do not move it.
        EXPECT_EQ(WavStreamSeek(dataStart, 1, &context), dataStart);
        EXPECT_EQ(WavStreamSeek(0, 3, &context), -1);
        EXPECT_EQ(WavStreamSeek(0, 0, &context), -1);
        Bytes data(bytes);
        EXPECT_EQ(WavStreamRead(data.data(), bytes, &context), 1);
        EXPECT_EQ(data, kPcm16);
        WavClose(&context);
    }
    EXPECT_EQ(WavStreamSeek(0, 1, nullptr), 0);
}

TEST(FastIOProcTest, InstalledExactlyWhileUsed)
{
    // Looks the procedure up by its code without installing anything; a null answer means it is
    // not registered.
    const auto installed = [] {
        return Platform::MmioInstallIOProc(Platform::MakeFourCC('F', 'A', 'S', 'T'), nullptr,
                                           Platform::kMmioFindProc) != nullptr;
    };
    ASSERT_EQ(GetFastIOProcUses(), 0);
    EXPECT_FALSE(installed());
    InstallFastIOProc();
    // The second install raises the count to 2, so the first removal leaves 1 and the procedure
    // stays; the second removal reaches 0 and takes it away.
    InstallFastIOProc();
    EXPECT_TRUE(installed());
    RemoveFastIOProc();
    EXPECT_TRUE(installed());
    RemoveFastIOProc();
    EXPECT_FALSE(installed());
    RemoveFastIOProc();  // one too many changes nothing
    // The count stops at 0 and does not go negative, so the surplus removal cannot cancel a later
    // install.
    EXPECT_EQ(GetFastIOProcUses(), 0);

    // Without the procedure a WAV does not open.
    CSoundFiles files;
    files.Add("Door.wav", MakeWav(1, 8000, 8, kPcm8));
    WavReaderContext context;
    context.files = &files.Loose();
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    EXPECT_EQ(WavOpen("Door.wav", &bytes, &rate, &bits, &channels, &context), 0);
}

TEST(FastIOProcTest, Names)
{
    struct Case {
        const char* name;
        const char* fast;
    };
    // The code goes in front of the extension of the last path part. A dot in a folder name does
    // not count, as in "a.b/c", and a name without an extension gets ".FAST+" at its end.
    const Case cases[] = {
        {"wav\\Door.wav", "wav\\Door.FAST+wav"},
        {"C:\\snd\\a.b\\Door.WAV", "C:\\snd\\a.b\\Door.FAST+WAV"},
        {"Door", "Door.FAST+"},
        {"a.b/c", "a.b/c.FAST+"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeFastName(c.name), c.fast) << c.name;
        EXPECT_EQ(Platform::MmioProcCodeOfName(c.fast), Platform::MakeFourCC('F', 'A', 'S', 'T')) << c.name;
    }
    EXPECT_EQ(Platform::MmioProcCodeOfName("wav\\Door.wav"), 0u);
    // A code shorter than four letters is filled up with spaces; a name without a plus sign gives
    // 0.
    EXPECT_EQ(Platform::MmioProcCodeOfName("x.VB+wav"), Platform::MakeFourCC('V', 'B', ' ', ' '));
}

}  // namespace
