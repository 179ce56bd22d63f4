/*
 * These tests run CFileManager on real files in two temporary folders: one is the hard disk root,
 * the other has a subfolder for each pretend drive. A test writes archives or loose files, lists
 * them with AddFile and AddBigFile, then opens them by name and checks content chosen to tell the
 * possible sources apart. When the manager needs a disc it calls FindDisc, which logs the request
 * in m_asked and answers from m_discInDrive. Both belong to the fixture, so a test that works in
 * stages has to reset them itself.
 */
#include "files/FileManager.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <thread>

namespace {

// Drives count from A as 0, so D is 3, E is 4 and the F used further down is 5.
constexpr int kDriveD = 3;
constexpr int kDriveE = 4;

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpManager(m_files); }

    // Also used for local managers; the one passed last becomes the one that FindDisc informs.
    void SetUpManager(CFileManager& files)
    {
        files.SetRootPath(m_root.Path().c_str());
        files.SetDiscFolder("datas");
        files.SetDriveFolder(kDriveD, (m_drives.Path() / "D").string());
        files.SetDriveFolder(kDriveE, (m_drives.Path() / "E").string());
        files.SetFindDiscCallback(&FileManagerTest::FindDisc, this);
        m_current = &files;
    }

    // The player puts disc d in the drive the test chose, or gives up.
    static bool FindDisc(int disc, void* user)
    {
        auto* self = static_cast<FileManagerTest*>(user);
        self->m_asked.push_back(disc);
        const auto it = self->m_discInDrive.find(disc);
        if (it == self->m_discInDrive.end())
            return false;
        // Discs count from 0 in the callback and in AddFile but from 1 in SetDiscDrive, so disc 0
        // is passed as 1. The drive has to be set before returning, since true alone does not say
        // where the disc is.
        self->m_current->SetDiscDrive(disc + 1, it->second);
        return true;
    }

    void WriteArchive(const std::string& path, const CBigFileWriter& writer)
    {
        // The empty file makes the folders on the way to path; WriteTo then puts the archive in
        // its place.
        m_root.Write(path, "");
        ASSERT_TRUE(writer.WriteTo(m_root.File(path)));
    }

    std::string ReadThrough(CFileManager& files, const char* name)
    {
        uint32_t handle = 0;
        if (!files.Open(handle, name, "rb"))
            return "<none>";
        std::string content;
        char buffer[256];
        while (const uint32_t n = files.Read(handle, buffer, sizeof buffer))
            content.append(buffer, n);
        files.Close(handle);
        return content;
    }
    std::string ReadThrough(const char* name) { return ReadThrough(m_files, name); }

    CTemporaryFolder m_root;
    CTemporaryFolder m_drives;
    CFileManager m_files;
    CFileManager* m_current = nullptr;
    // Disc, counted from 0, to the drive where the player puts it; a disc without an entry means
    // giving up.
    std::map<int, int> m_discInDrive;
    std::vector<int> m_asked;
};

TEST_F(FileManagerTest, ArchiveNamesAreTriedInTheirOrder)
{
    CBigFileWriter locCommon, commonLow, commonCommon;
    locCommon.AddFile("Other", std::string("other"));
    commonLow.AddFile("Data\\X.txt", std::string("low"));
    commonCommon.AddFile("Data\\X.txt", std::string("common"));
    commonCommon.AddFile("Y", std::string("only common"), CBigFileWriter::Storage::Compressed);
    WriteArchive("cd1/loc_UK_cmn.bf", locCommon);
    WriteArchive("cd1/cmn_low.bf", commonLow);
    WriteArchive("cd1/cmn_cmn.bf", commonCommon);
    // Language 1 and quality 1 go with the UK and low archive names below. Tests that set neither
    // find their files under FR and med.
    m_files.SetLanguage(1);
    m_files.SetQuality(1);
    // Disc 0 with a last argument of 1 means the hard disk copy in cd1, so no disc is asked for.
    for (const char* archive : {"loc_UK_cmn.bf", "cmn_low.bf", "cmn_cmn.bf"})
        m_files.AddBigFile(archive, 0, 1);
    for (const char* name : {"Data\\X.txt", "Y", "Z"})
        m_files.AddFile(name, 0, 1);

    // Both cmn_low.bf and cmn_cmn.bf hold this name, and the low one goes first.
    EXPECT_EQ(ReadThrough("Data\\X.txt"), "low");
    EXPECT_EQ(ReadThrough("data/x.TXT"), "low");
    EXPECT_EQ(ReadThrough("y"), "only common");
    EXPECT_EQ(ReadThrough("Z"), "<none>");
    EXPECT_EQ(ReadThrough("Unlisted"), "<none>");
    EXPECT_TRUE(m_asked.empty());

    // A listed archive that cannot be opened fails the open at once.
    m_files.AddBigFile("loc_UK_low.bf", 0, 1);
    EXPECT_EQ(ReadThrough("Data\\X.txt"), "<none>");
}

TEST_F(FileManagerTest, ArchiveNamesAreMatchedExactly)
{
    CBigFileWriter w;
    w.AddFile("a", std::string("a"));
    WriteArchive("cd1/cmn_cmn.bf", w);
    // The file on disk is cmn_cmn.bf. Entry names ignore case but archive names do not, so the
    // entry is not found.
    m_files.AddBigFile("CMN_CMN.BF", 0, 1);
    m_files.AddFile("a", 0, 1);
    EXPECT_EQ(ReadThrough("a"), "<none>");
}

TEST_F(FileManagerTest, DiscsAreChosenFromTheLastKnownOne)
{
    // One name in three places, each with its own content, shows which copy was opened. E spells
    // its folders in another case, which must not matter.
    m_root.Write("CMN/CMN/F", "hard disk");
    m_drives.Write("D/datas/CMN/CMN/F", "from D");
    m_drives.Write("E/DATAS/cmn/cmn/f", "from E");

    struct Case {
        const char* what;
        std::vector<int> discs;     // AddFile disc bytes of "F", in order
        std::map<int, int> known;   // disc -> drive known before the open
        std::map<int, int> answers; // the player's answers to the prompt
        const char* content;
        std::vector<int> asked;
    };
    // With discs {0, 1} and only 1 known, E is read without a prompt. With none known, the prompt
    // is for 0, the first listed. With {1, 0} and both known, the last listed wins, so D is read.
    // The byte 255 stands for the hard disk and needs no drive.
    const Case cases[] = {
        {"only disc 1 known", {0, 1}, {{1, kDriveE}}, {}, "from E", {}},
        {"none known: the first disc is asked for", {0, 1}, {}, {{0, kDriveD}}, "from D", {0}},
        {"the player gives up", {0, 1}, {}, {}, "<none>", {0}},
        {"the later statement wins", {1, 0}, {{0, kDriveD}, {1, kDriveE}}, {}, "from D", {}},
        {"hard disk", {0, 255}, {{0, kDriveD}}, {}, "hard disk", {}},
    };
    for (const Case& c : cases) {
        CFileManager files;
        SetUpManager(files);
        m_asked.clear();
        m_discInDrive = c.answers;
        for (int d : c.discs)
            files.AddFile("F", d, 0);
        for (const auto& [disc, drive] : c.known)
            files.SetDiscDrive(disc + 1, drive);
        EXPECT_EQ(ReadThrough(files, "f"), c.content) << c.what;
        EXPECT_EQ(m_asked, c.asked) << c.what;
    }
}

TEST_F(FileManagerTest, ArchivesLeftOnADiscAndThePatch)
{
    CBigFileWriter onDisc, patch;
    onDisc.AddFile("Snd\\q.wav", std::string("on the disc"));
    patch.AddFile("Scp\\p.scp", std::string("patched"));
    m_drives.Write("E/datas/x", "");
    ASSERT_TRUE(onDisc.WriteTo((m_drives.Path() / "E/datas/cmn_cmn.bf").string()));
    WriteArchive("LOC/FR/patch.bf", patch);
    // A last argument of 0 leaves the archive on the disc, so it is read from the datas folder of
    // that disc's drive.
    m_files.AddBigFile("cmn_cmn.bf", 2, 0);
    m_files.AddFile("Snd\\q.wav", 2, 1);
    m_files.AddFile("Scp\\p.scp", 2, 1);
    // The byte 254 sends the name to patch.bf, which needs no AddBigFile. Listed later, it wins
    // over the disc 2 statement.
    m_files.AddFile("Scp\\p.scp", 254, 0);
    m_discInDrive = {{2, kDriveE}};

    EXPECT_EQ(ReadThrough("Scp\\p.scp"), "patched");
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(ReadThrough("SND\\Q.WAV"), "on the disc");
    EXPECT_EQ(m_asked, std::vector<int>{2});
}

// An archive already open on a disc is used only while its disc is known to
// be in a drive: once another disc took that drive, the disc is asked for
// again, and the archive is read from the drive it is in now.
TEST_F(FileManagerTest, AnArchiveOpenOnADiscIsCheckedForItsDisc)
{
    CBigFileWriter first, second;
    first.AddFile("Snd\\a.wav", std::string("disc 1 in D"));
    second.AddFile("Snd\\b.wav", std::string("disc 2"));
    m_drives.Write("D/datas/x", "");
    m_drives.Write("E/datas/x", "");
    ASSERT_TRUE(first.WriteTo((m_drives.Path() / "D/datas/cmn_cmn.bf").string()));
    ASSERT_TRUE(second.WriteTo((m_drives.Path() / "E/datas/cmn_cmn.bf").string()));
    m_files.AddBigFile("cmn_cmn.bf", 0, 0);
    m_files.AddBigFile("cmn_cmn.bf", 1, 0);
    m_files.AddFile("Snd\\a.wav", 0, 1);
    m_files.AddFile("Snd\\b.wav", 1, 1);
    m_discInDrive = {{0, kDriveD}, {1, kDriveD}};
    EXPECT_EQ(ReadThrough("Snd\\a.wav"), "disc 1 in D");
    EXPECT_EQ(m_asked, std::vector<int>{0});

    // Disc 2 goes into D (as the player would swap them, here from E's files).
    m_discInDrive = {{1, kDriveE}};
    // Disc 2 in these remarks is disc 1 in AddFile and in the map. This open leaves its archive
    // open from E, which the next step relies on.
    EXPECT_EQ(ReadThrough("Snd\\b.wav"), "disc 2");
    // This also takes D away from the disc that was there, since a drive holds one disc at a time;
    // that is why Snd\a.wav leads to a prompt again below.
    m_files.SetDiscDrive(2, kDriveD);  // the player says disc 2 is in D now
    // Read from D now, whose archive has no such entry: the one open from E is
    // not used.
    EXPECT_EQ(ReadThrough("Snd\\b.wav"), "<none>");

    // Disc 1 lost its drive: it is asked for, and found in F this time.
    constexpr int kDriveF = 5;
    m_files.SetDriveFolder(kDriveF, (m_drives.Path() / "F").string());
    m_drives.Write("F/datas/x", "");
    CBigFileWriter moved;
    moved.AddFile("Snd\\a.wav", std::string("disc 1 in F"));
    ASSERT_TRUE(moved.WriteTo((m_drives.Path() / "F/datas/cmn_cmn.bf").string()));
    m_asked.clear();
    m_discInDrive = {{0, kDriveF}};
    EXPECT_EQ(ReadThrough("Snd\\a.wav"), "disc 1 in F");
    EXPECT_EQ(m_asked, std::vector<int>{0});

    // Given up: the open archive is not used behind the player's back.
    m_files.SetDiscDrive(2, kDriveF);
    m_asked.clear();
    m_discInDrive.clear();
    EXPECT_EQ(ReadThrough("Snd\\a.wav"), "<none>");
    EXPECT_EQ(m_asked, std::vector<int>{0});
}

TEST_F(FileManagerTest, DeveloperModeSearchesLooseFilesWhateverTheirCase)
{
    // Foo.txt lies in two folders, and the one for language and quality goes before CMN/CMN.
    m_root.Write("loc/fr/med/Foo.TXT", "language, quality");
    m_root.Write("CMN/cmn/foo.txt", "common");
    m_root.Write("cmn/CMN/Other.txt", "common other");
    m_root.Write("Scp/Bar.scp", "under the root");
    m_files.SetDeveloperMode(true);
    struct Case {
        const char* name;
        const char* content;
    };
    // Bar.scp is found straight under the root, with either separator. The last name steps out of
    // the root and must give nothing, even where such a file exists.
    const Case cases[] = {
        {"FOO.txt", "language, quality"}, {"other.TXT", "common other"}, {"scp\\bar.SCP", "under the root"},
        {"scp/bar.scp", "under the root"}, {"missing.txt", "<none>"},   {"..\\..\\etc\\passwd", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadThrough(c.name), c.content) << c.name;
}

TEST_F(FileManagerTest, TheRootIsFoundWhateverItsCaseAndSeparators)
{
    m_root.Write("Game/Datas/CMN/CMN/Scp/Global.scp", "global");
    CFileManager files;
    files.SetDeveloperMode(true);
    // No folder bin exists, so the .. step has to cancel it without entering it: GAME\bin\..\datas
    // becomes GAME\datas, which is then matched to Game/Datas on disk. The stored root ends in a
    // separator.
    files.SetRootPath((m_root.Path().string() + "\\GAME\\bin\\..\\datas").c_str());
    EXPECT_EQ(files.GetRootPath(), (m_root.Path() / "Game/Datas/").string());
    EXPECT_EQ(ReadThrough(files, "Scp\\Global.scp"), "global");
}

TEST_F(FileManagerTest, OutsideDeveloperModeOnlyListedFilesOpen)
{
    m_root.Write("CMN/CMN/Loose.txt", "loose");
    EXPECT_EQ(ReadThrough("Loose.txt"), "<none>");
    m_files.AddFile("Loose.txt", 255, 0);
    EXPECT_EQ(ReadThrough("LOOSE.TXT"), "loose");

    // Without a callback even a listed hard disk file does not open, though no disc is needed.
    // Developer mode has no such condition, as the test above shows.
    CFileManager noCallback;
    noCallback.SetRootPath(m_root.Path().c_str());
    noCallback.AddFile("Loose.txt", 255, 0);
    EXPECT_EQ(ReadThrough(noCallback, "Loose.txt"), "<none>");
}

TEST_F(FileManagerTest, HandlesAreNeverReusedAndFailedOpensReleaseTheirs)
{
    m_root.Write("CMN/CMN/a", "a");
    m_files.AddFile("a", 255, 0);
    uint32_t first = 0, second = 0, failed = 0;
    ASSERT_TRUE(m_files.Open(first, "a", "rb"));
    m_files.Close(first);
    // A failed open still uses up a number, here 2, but its record is gone at once.
    EXPECT_FALSE(m_files.Open(failed, "missing", "rb"));
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(m_files.GetOpenFile(2), nullptr);
    ASSERT_TRUE(m_files.Open(second, "a", "rb"));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 3u);  // the failed open used 2
    EXPECT_NE(m_files.GetOpenFile(second)->file, nullptr);
    m_files.Close(12345);
    EXPECT_FALSE(m_files.Open(failed, nullptr, "rb"));
    EXPECT_FALSE(m_files.Open(failed, "a", nullptr));
    char c;
    EXPECT_EQ(m_files.Read(999, &c, 1), 0u);
    EXPECT_EQ(m_files.Write(999, &c, 1), -1);
    EXPECT_EQ(m_files.Write(second, &c, 0), 0);
}

TEST_F(FileManagerTest, ReadStringTakesALengthThenTheBytes)
{
    struct Case {
        std::string bytes;
        bool ok;
        const char* text;
    };
    // The length is four bytes, lowest first: 05 00 00 00 is 5 and 00 00 01 00 is 65,536. The text
    // ends at its first zero byte, and a length of all FF bytes gives an empty string with
    // success. The sizes are spelled out because a plain literal would end at its first zero.
    const Case cases[] = {
        {std::string("\x05\0\0\0hello", 9), true, "hello"},
        {std::string("\x05\0\0\0he\0lo", 9), true, "he"},
        {std::string("\0\0\0\0tail", 8), true, ""},
        {std::string("\xff\xff\xff\xff", 4), true, ""},
        {std::string("\x00\x00\x01\x00", 4), false, ""},  // 65,536 bytes: too long
        {std::string("\x05\0\0\0hel", 7), false, ""},
        {std::string("\x05\0", 2), false, ""},
    };
    m_files.SetDeveloperMode(true);
    for (const Case& c : cases) {
        m_root.Write("s.bin", c.bytes);
        uint32_t handle = 0;
        ASSERT_TRUE(m_files.Open(handle, "s.bin", "rb"));
        std::string text = "before";
        EXPECT_EQ(m_files.ReadString(handle, text), c.ok) << c.bytes.size();
        EXPECT_EQ(text, c.text) << c.bytes.size();
        m_files.Close(handle);
    }
    std::string text = "before";
    // An unknown handle reads as an empty string with success, unlike a known file that ends
    // inside its length.
    EXPECT_TRUE(m_files.ReadString(4242, text)) << "an unknown handle";
    EXPECT_EQ(text, "");
}

TEST_F(FileManagerTest, RealPathsOnlyForLooseFilesThatExist)
{
    m_root.Write("CMN/CMN/Movies/Intro.hnm", "movie");
    m_drives.Write("D/datas/CMN/CMN/Movies/Disc.hnm", "disc movie");
    m_files.AddFile("Movies\\Intro.hnm", 255, 0);
    m_files.AddFile("Movies\\Gone.hnm", 255, 0);
    m_files.AddFile("Movies\\Packed.hnm", 255, 1);
    m_files.AddFile("Movies\\Disc.hnm", 0, 0);
    std::string path;
    EXPECT_TRUE(m_files.GetRealPath(path, "movies\\intro.HNM"));
    EXPECT_EQ(path, (m_root.Path() / "CMN/CMN/Movies/Intro.hnm").string());
    // GetRealPath ignores case but not the kind of separator: the name was listed with a
    // backslash, so a slash finds nothing. Open takes either.
    EXPECT_FALSE(m_files.GetRealPath(path, "Movies/Intro.hnm"));
    EXPECT_FALSE(m_files.GetRealPath(path, "Movies\\Gone.hnm"));
    EXPECT_FALSE(m_files.GetRealPath(path, "Movies\\Packed.hnm"));
    EXPECT_FALSE(m_files.GetRealPath(path, "Movies\\Disc.hnm"));  // its drive is not known
    EXPECT_TRUE(m_asked.empty());
    m_files.SetDiscDrive(1, kDriveD);
    m_discInDrive = {{0, kDriveD}};
    EXPECT_TRUE(m_files.GetRealPath(path, "Movies\\Disc.hnm"));
    // A known drive is only the first condition. GetRealPath then still asks for the disc, and
    // fails when the player gives up, as the last check shows.
    EXPECT_EQ(m_asked, std::vector<int>{0});
    m_discInDrive.clear();
    EXPECT_FALSE(m_files.GetRealPath(path, "Movies\\Disc.hnm"));
}

TEST_F(FileManagerTest, ChangingDiscsClosesOnlyTheFilesOfDiscs)
{
    m_root.Write("CMN/CMN/hd", "hard disk file");
    m_drives.Write("D/datas/CMN/CMN/d0", "disc 0 file");
    m_drives.Write("E/datas/CMN/CMN/d1", "disc 1 file");
    m_files.AddFile("hd", 255, 0);
    m_files.AddFile("d0", 0, 0);
    m_files.AddFile("d1", 1, 0);
    m_files.SetDiscDrive(1, kDriveD);
    uint32_t hd = 0, d0 = 0, d1 = 0;
    ASSERT_TRUE(m_files.Open(hd, "hd", "rb"));
    ASSERT_TRUE(m_files.Open(d0, "d0", "rb"));
    // Disc 1 is not known to be in a drive, so opening d1 brings a change of disc. That closes d0
    // even though D itself is untouched, while hd is left alone.
    m_discInDrive = {{1, kDriveE}};
    ASSERT_TRUE(m_files.Open(d1, "d1", "rb"));
    char buffer[64];
    EXPECT_EQ(m_files.Read(d0, buffer, sizeof buffer), 0u);
    // The handle outlives its file, so its record can still be looked up here.
    EXPECT_EQ(m_files.GetOpenFile(d0)->file, nullptr);
    EXPECT_EQ(m_files.Read(hd, buffer, sizeof buffer), 14u);
    EXPECT_EQ(m_files.Read(d1, buffer, sizeof buffer), 11u);
}

TEST_F(FileManagerTest, SeeksAndLengthsForLooseFilesAndEntries)
{
    CBigFileWriter w;
    w.AddFile("packed", std::string("0123456789abcdefghij"), CBigFileWriter::Storage::Compressed);
    WriteArchive("cd1/cmn_cmn.bf", w);
    m_root.Write("CMN/CMN/loose", "0123456789abcdefghij");
    m_files.AddBigFile("cmn_cmn.bf", 0, 1);
    m_files.AddFile("packed", 0, 1);
    m_files.AddFile("loose", 255, 0);
    for (const char* name : {"packed", "loose"}) {
        uint32_t h = 0;
        ASSERT_TRUE(m_files.Open(h, name, "rb")) << name;
        EXPECT_EQ(m_files.GetLength(h), 20) << name;
        // The origins are those of fseek: 0 is the start, 2 the end. Five before the end of 20 is
        // 15, so a read of 8 gets only the 5 bytes left.
        EXPECT_TRUE(m_files.Seek(h, -5, 2)) << name;
        EXPECT_EQ(m_files.Tell(h), 15) << name;
        char buffer[8] = {};
        EXPECT_EQ(m_files.Read(h, buffer, 8), 5u) << name;
        EXPECT_EQ(std::string(buffer, 5), "fghij") << name;
        EXPECT_TRUE(m_files.Seek(h, 2, 0)) << name;
        EXPECT_EQ(m_files.Read(h, buffer, 3), 3u) << name;
        EXPECT_EQ(std::string(buffer, 3), "234") << name;
        EXPECT_FALSE(m_files.Seek(h, 1, 7)) << name;
        m_files.Close(h);
    }
    std::vector<uint8_t> whole;
    EXPECT_TRUE(m_files.ReadWholeFile("PACKED", whole));
    EXPECT_EQ(std::string(whole.begin(), whole.end()), "0123456789abcdefghij");
}

// An archive cut short inside an entry: that entry is refused, named with its
// archive; the entries before the cut still read.
TEST_F(FileManagerTest, AnEntryCutShortIsNotReadAsWhole)
{
    CBigFileWriter w;
    w.AddFile("first", std::string("whole"));
    // Much longer than the 100 bytes cut off below, so the cut falls inside this entry.
    w.AddFile("last", std::string(5000, 'x'));
    WriteArchive("cd1/cmn_cmn.bf", w);
    const std::string archive = m_root.File("cd1/cmn_cmn.bf");
    std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - 100);
    m_files.AddBigFile("cmn_cmn.bf", 0, 1);
    m_files.AddFile("first", 0, 1);
    m_files.AddFile("last", 0, 1);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(m_files.GetLastReadFailure(), "");
    EXPECT_FALSE(m_files.ReadWholeFile("last", bytes));
    EXPECT_NE(m_files.GetLastReadFailure().find("cmn_cmn.bf is damaged or cut short: LAST cannot be read"), std::string::npos)
        << m_files.GetLastReadFailure();
    EXPECT_TRUE(m_files.ReadWholeFile("first", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "whole");
}

TEST_F(FileManagerTest, HandlesAreReadFromAnotherThreadWhileOthersOpenAndClose)
{
    std::string big;
    // Counting numbers keep the text from repeating, so a block that is skipped, read twice or
    // taken from the wrong place shows in the comparison.
    for (int i = 0; big.size() < 200000; ++i)
        big += std::to_string(i) + ",";
    CBigFileWriter w;
    w.AddFile("music.ogg", big, CBigFileWriter::Storage::Compressed);
    w.AddFile("small", std::string("small"));
    WriteArchive("cd1/cmn_cmn.bf", w);
    m_files.AddBigFile("cmn_cmn.bf", 0, 1);
    m_files.AddFile("music.ogg", 0, 1);
    m_files.AddFile("small", 0, 1);
    uint32_t music = 0;
    ASSERT_TRUE(m_files.Open(music, "music.ogg", "rb"));
    std::string streamed;
    // The thread reads one handle while the test opens and closes others in the same archive, so a
    // file position shared without care would spoil the stream.
    std::thread sound([&] {
        char buffer[777];
        while (const uint32_t n = m_files.Read(music, buffer, sizeof buffer))
            streamed.append(buffer, n);
    });
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(ReadThrough("small"), "small");
    // The thread fills streamed without a lock, so it may be looked at only after the join.
    sound.join();
    EXPECT_EQ(streamed, big);
}

TEST_F(FileManagerTest, ResetForgetsTheListHandlesAndDrives)
{
    m_root.Write("CMN/CMN/a", "a");
    m_files.AddFile("a", 255, 0);
    m_files.SetDiscDrive(1, kDriveD);
    uint32_t h = 0;
    ASSERT_TRUE(m_files.Open(h, "a", "rb"));
    // The callback and the listing are given again after this, but not the root, which Reset
    // keeps.
    m_files.Reset();
    EXPECT_EQ(m_files.GetOpenFile(h), nullptr);
    EXPECT_FALSE(m_files.FindEntry("a"));
    m_files.SetFindDiscCallback(&FileManagerTest::FindDisc, this);
    m_files.AddFile("a", 255, 0);
    ASSERT_TRUE(m_files.Open(h, "a", "rb"));
    // Numbering starts again at 1, so a handle from before Reset can name a new file after it.
    EXPECT_EQ(h, 1u);
}

}  // namespace
