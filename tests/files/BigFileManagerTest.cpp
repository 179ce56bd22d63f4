/*
 * Drives CBigFileManager against real archive files in the temporary directory. CBigFileWriter
 * lays out an archive, the fixture's Open writes it to m_path and opens it, and the tests then
 * read, seek and tell through handles; some broken archives are built from raw bytes with Header
 * and Put instead. Message boxes are caught in m_boxes, so warnings can be compared as text.
 * Opening, reading and seeking return 1 or 0, and the reason for a 0 is taken from GetErrorCode
 * and GetErrorDetail.
 */
#include "files/bigfile/BigFileManager.h"
#include "platform/MessageBox.h"
#include "tests/support/BigFileEncoder.h"
#include "tests/support/BigFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using Storage = CBigFileWriter::Storage;

// Makes repeatable text from rising numbers: seed 1 gives 1, a line end, then 8 15 22 29 36 and
// another line end. The seed is added as a number, not as a character, and resize trims the
// overshoot to the exact size.
std::string Text(size_t size, char seed)
{
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += std::to_string(i * 7 + seed) + (i % 5 ? " " : "\n");
    text.resize(size);
    return text;
}

// An archive file of its own for each test.
class BigFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs from writing to each other's file.
        m_path = (std::filesystem::temp_directory_path() /
                  ("bigfile-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bf"))
                     .string();
        // The handler holds this, so TearDown has to clear it before the fixture is destroyed.
        // Caption and text are joined with a bar, the form the version tests compare.
        Platform::SetMessageBoxHandler([this](const char* text, const char* caption, unsigned) {
            m_boxes.push_back(std::string(caption) + "|" + text);
        });
    }
    void TearDown() override
    {
        Platform::SetMessageBoxHandler(nullptr);
        std::remove(m_path.c_str());
    }
    void Write(const std::vector<uint8_t>& bytes)
    {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    int Open(const CBigFileWriter& writer)
    {
        Write(writer.Build());
        m_archive.Initialize(kBigFileLibraryVersion);
        return m_archive.OpenArchive(m_path);
    }
    // Reads until the end flag is set or a read fails. An entry whose length is a multiple of
    // chunk needs one more read, which delivers nothing and sets the flag. Bytes delivered by a
    // failing read are not appended.
    std::string ReadAll(int handle, size_t chunk = 1000)
    {
        std::string out;
        std::string buffer(chunk, '\0');
        size_t read = 0;
        while (!m_archive.IsEndOfFile(handle) && m_archive.ReadFile(handle, buffer.data(), chunk, &read))
            out.append(buffer, 0, read);
        return out;
    }

    std::string m_path;
    std::vector<std::string> m_boxes;
    CBigFileManager m_archive;
};

TEST_F(BigFileManagerTest, NamesAreFoundWhateverTheirCase)
{
    CBigFileWriter w;
    w.AddFile("Zed.txt", std::string("zed"));
    w.AddFile("Scene\\Level1\\Foo.tga", std::string("foo"));
    w.AddFile("Scene\\Level1\\bar.TXT", std::string("bar"), Storage::Compressed);
    w.AddDirectory("Same");
    w.AddFile("Same\\inner.txt", std::string("inner"));
    // A file and a directory share this name. Looking up Same must give the file, while
    // Same\inner.txt must still go through the directory.
    w.AddFile("Same", std::string("same file"));
    w.AddRaw("NoFlag", {'n'}, 1, 0, 0);
    w.AddFile("alpha", std::string("alpha"));
    ASSERT_EQ(Open(w), 1);

    struct Case {
        const char* path;
        const char* content;  // null: not found
    };
    // A leading separator, a drive prefix, forward slashes and different letter case are accepted.
    // Doubled or trailing separators and dot parts are not tidied up, so those paths find nothing,
    // and a directory's own name does not open.
    const Case cases[] = {
        {"Scene\\Level1\\Foo.tga", "foo"},     {"\\SCENE\\LEVEL1\\FOO.TGA", "foo"},
        {"scene/level1/foo.tga", "foo"},       {"C:\\Scene\\Level1\\Foo.tga", "foo"},
        {"SCENE\\LEVEL1\\BAR.txt", "bar"},     {"zed.TXT", "zed"},
        {"ALPHA", "alpha"},                    {"Same", "same file"},
        {"same\\INNER.TXT", "inner"},          {"Scene\\\\Level1\\Foo.tga", nullptr},
        {"Scene\\Level1\\", nullptr},          {"Scene", nullptr},
        {"NoFlag", nullptr},                   {"Missing", nullptr},
        {"Scene\\Level2\\Foo.tga", nullptr},   {"..\\Scene\\Level1\\Foo.tga", nullptr},
        {"Scene\\.\\Level1\\Foo.tga", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        int handle = -1;
        const int opened = m_archive.OpenFile(c.path, handle, kBigFileBinary);
        EXPECT_EQ(opened, c.content ? 1 : 0) << c.path;
        if (!opened)
            continue;
        EXPECT_EQ(ReadAll(handle), c.content) << c.path;
        m_archive.CloseFile(handle);
    }
    EXPECT_EQ(m_archive.GetFileCount(), 7u);  // NoFlag is counted, never found
    EXPECT_EQ(m_archive.GetDirectoryCount(), 3u);
}

TEST_F(BigFileManagerTest, OnlyTheTableSizeMinusOneHandlesOpen)
{
    CBigFileWriter w;
    w.AddFile("a", std::string("a"));
    ASSERT_EQ(Open(w), 1);
    int handle = 0;
    // Slot 0 is not handed out, so handles run from 1 to kDefaultHandles - 1 and the next open
    // fails. After the close below, slot 17 is the one free place, so 17 comes back.
    for (int i = 1; i < CBigFileManager::kDefaultHandles; ++i) {
        ASSERT_EQ(m_archive.OpenFile("a", handle, kBigFileBinary), 1);
        EXPECT_EQ(handle, i);
    }
    EXPECT_EQ(m_archive.OpenFile("a", handle, kBigFileBinary), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileBadHandle);
    m_archive.CloseFile(17);
    EXPECT_EQ(m_archive.OpenFile("a", handle, kBigFileBinary), 1);
    EXPECT_EQ(handle, 17);
}

TEST_F(BigFileManagerTest, StoredEntryReadsAndSeeksAtItsEdges)
{
    CBigFileWriter w;
    w.AddFile("before", std::string("BEFORE"));
    const std::string data = Text(100, 1);
    w.AddFile("data", data);
    w.AddFile("after", std::string("AFTER"));
    w.AddFile("empty", std::string());
    ASSERT_EQ(Open(w), 1);
    int h = 0;
    ASSERT_EQ(m_archive.OpenFile("data", h, kBigFileBinary), 1);
    EXPECT_EQ(m_archive.GetFileLength(h), 100);

    char buffer[200];
    size_t read = 0;
    // Ten bytes before the end is 90. Asking for 100 there still succeeds, delivers 10 and sets
    // the end flag, because more was wanted than was left.
    ASSERT_EQ(m_archive.SeekFile(h, -10, 2), 1);
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 100, &read), 1);
    EXPECT_EQ(std::string(buffer, read), data.substr(90));
    EXPECT_TRUE(m_archive.IsEndOfFile(h));

    ASSERT_EQ(m_archive.SeekFile(h, 90, 0), 1);
    EXPECT_FALSE(m_archive.IsEndOfFile(h));
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 10, &read), 1);
    EXPECT_EQ(read, 10u);
    // An exact read up to the end leaves the flag clear; it takes a request for more than remains
    // to set it.
    EXPECT_FALSE(m_archive.IsEndOfFile(h));

    struct SeekCase {
        int offset, origin, result, position;
    };
    // Rows run in order, each from the position left by the one before. From 5, going back 6 is
    // refused and stays at 5, then 95 forward reaches 100, which is allowed as the end itself. The
    // unknown origin 9 succeeds and puts the position at 0.
    const SeekCase seeks[] = {
        {0, 2, 1, 100}, {-4, 2, 1, 96}, {1, 2, 0, 96},  {-1, 0, 0, 96}, {0, 0, 1, 0},
        {5, 1, 1, 5},   {-6, 1, 0, 5},  {95, 1, 1, 100}, {101, 0, 0, 100}, {7, 9, 1, 0},
    };
    for (const SeekCase& s : seeks) {
        EXPECT_EQ(m_archive.SeekFile(h, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(m_archive.TellFile(h), s.position) << s.offset << "/" << s.origin;
    }
    ASSERT_EQ(m_archive.SeekFile(h, 0, 2), 1);
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 1, &read), 1);
    EXPECT_EQ(read, 0u);

    // The first read of an empty entry: nothing cached yet, nothing to copy.
    ASSERT_EQ(m_archive.OpenFile("empty", h, kBigFileBinary), 1);
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 10, &read), 1);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(m_archive.IsEndOfFile(h));
}

TEST_F(BigFileManagerTest, TextModeShrinksLineEnds)
{
    CBigFileWriter w;
    w.AddFile("t.txt", std::string("ab\r\ncd\r\n\re"));
    ASSERT_EQ(Open(w), 1);
    int h = 0;
    ASSERT_EQ(m_archive.OpenFile("t.txt", h, kBigFileText), 1);
    char buffer[16];
    size_t read = 0;
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 3, &read), 1);  // the CR at the end pairs with the next LF
    EXPECT_EQ(std::string(buffer, read), "ab\n");
    // TellFile counts entry bytes, not characters: three characters cost four bytes, since CR LF
    // became one. In the next read the CR before e has no LF after it and is kept.
    EXPECT_EQ(m_archive.TellFile(h), 4);
    EXPECT_FALSE(m_archive.IsEndOfFile(h));
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 16, &read), 1);
    EXPECT_EQ(std::string(buffer, read), "cd\n\re");
    EXPECT_TRUE(m_archive.IsEndOfFile(h));
}

// A text read delivers as many characters as asked: the bytes that line ends
// lose are made up from the rest of the entry.
TEST_F(BigFileManagerTest, TextModeDeliversTheCountAskedFor)
{
    CBigFileWriter w;
    w.AddFile("t.txt", std::string("a\r\nb\r\nc\r\nd\r\nef"));
    ASSERT_EQ(Open(w), 1);
    int h = 0;
    ASSERT_EQ(m_archive.OpenFile("t.txt", h, kBigFileText), 1);
    char buffer[16];
    size_t read = 0;
    // Six characters are three lines of three bytes, so the position becomes 9. The next four use
    // the remaining five bytes and reach 14 exactly, which leaves the end flag clear until a
    // further read finds nothing.
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 6, &read), 1);
    EXPECT_EQ(std::string(buffer, read), "a\nb\nc\n");
    EXPECT_EQ(m_archive.TellFile(h), 9);
    EXPECT_FALSE(m_archive.IsEndOfFile(h));
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 4, &read), 1);
    EXPECT_EQ(std::string(buffer, read), "d\nef");
    EXPECT_FALSE(m_archive.IsEndOfFile(h));
    EXPECT_EQ(m_archive.ReadFile(h, buffer, 4, &read), 1);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(m_archive.IsEndOfFile(h));
}

TEST_F(BigFileManagerTest, CompressedEntryReadsSeeksAndRefusesTextMode)
{
    CBigFileWriter w;
    const std::string data = Text(50000, 2);
    w.AddFile("stored", std::string("stored bytes"));
    w.AddFile("packed.bin", data, Storage::Compressed);
    ASSERT_EQ(Open(w), 1);

    int h = 0;
    EXPECT_EQ(m_archive.OpenFile("packed.bin", h, kBigFileText), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileCompressedText);
    ASSERT_EQ(m_archive.OpenFile("packed.bin", h, kBigFileBinary), 1);
    EXPECT_EQ(h, 1);  // the refused open kept no handle
    EXPECT_EQ(m_archive.GetFileLength(h), 50000);

    std::mt19937 random(5);
    std::string buffer(4096, '\0');
    for (int step = 0; step < 60; ++step) {
        if (step % 7 == 3) {
            // The step back lies between 0 and the current position, so the seek cannot go before
            // the start.
            const int back = static_cast<int>(random() % (m_archive.TellFile(h) + 1));
            ASSERT_EQ(m_archive.SeekFile(h, -back, 1), 1);
        }
        const int at = m_archive.TellFile(h);
        const size_t want = random() % buffer.size();
        size_t read = 0;
        ASSERT_EQ(m_archive.ReadFile(h, buffer.data(), want, &read), 1);
        ASSERT_EQ(buffer.substr(0, read), data.substr(at, want)) << "at " << at;
        ASSERT_EQ(m_archive.TellFile(h), at + static_cast<int>(read));
    }
    ASSERT_EQ(m_archive.SeekFile(h, -4, 2), 1);
    EXPECT_EQ(ReadAll(h), data.substr(49996));
    EXPECT_TRUE(m_archive.IsEndOfFile(h));
}

TEST_F(BigFileManagerTest, MagicIsCheckedAndAnOtherVersionOnlyWarns)
{
    struct Case {
        std::string magic;
        int result;
        bool warns;
    };
    // Letter case in the name is ignored and another version number warns once, but a different
    // letter or a missing final 0x1A refuses the file. The explicit length of 16 keeps the
    // embedded zero byte of the last row in the string.
    const Case cases[] = {
        {std::string("RivaRE - 2.02.0\x1A", 16), 1, false},
        {std::string("rIVAre - 2.02.0\x1A", 16), 1, false},
        {std::string("RIVARE - 2.01.0\x1A", 16), 1, true},
        {std::string("RivaRX - 2.02.0\x1A", 16), 0, false},
        {std::string("RivaRE - 2.02.0\0", 16), 0, false},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        CBigFileWriter w;
        w.SetMagic(c.magic);
        w.AddFile("x", std::string("x"));
        CBigFileManager archive;
        Write(w.Build());
        archive.Initialize(kBigFileLibraryVersion);
        EXPECT_EQ(archive.OpenArchive(m_path), c.result) << c.magic;
        if (!c.result) {
            EXPECT_EQ(archive.GetErrorCode(), kBigFileInvalid) << c.magic;
        }
        EXPECT_EQ(m_boxes.size(), c.warns ? 1u : 0u) << c.magic;
        if (c.warns && !m_boxes.empty()) {
            EXPECT_EQ(m_boxes[0], "BIGFILE FILE VERSION WARNING...|Current version : \nRivaRE - 2.02.0\n"
                                  "Bigfile version : \nRIVARE - 2.01.0");
        }
    }
}

TEST_F(BigFileManagerTest, AnOtherLibraryVersionWarnsAndGoesOn)
{
    CBigFileManager archive;
    EXPECT_EQ(archive.Initialize(2069), 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "WARNING...|RIVARE reports to be at version 2070\nand LIBRARY indicates version 2069.\n"
                          "Check out for updated library\nat technical direction offices.");
}

TEST_F(BigFileManagerTest, EveryTruncationOfTheTreeFails)
{
    CBigFileWriter w;
    w.AddFile("Dir\\Sub\\file.txt", std::string("content"));
    w.AddFile("top", std::string("t"));
    const std::vector<uint8_t> whole = w.Build();
    // Bytes 28 and 29 are the low half of the last header word, where the data begins; two bytes
    // are enough for so small a tree. Cutting anywhere before that point loses part of the header
    // or the tree, and both must give an i/o error.
    const uint32_t dataBase = whole[28] | whole[29] << 8;
    for (size_t cut = 0; cut < dataBase; ++cut) {
        Write(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        CBigFileManager archive;
        archive.Initialize(kBigFileLibraryVersion);
        EXPECT_EQ(archive.OpenArchive(m_path), 0) << cut;
        EXPECT_EQ(archive.GetErrorCode(), kBigFileIoError) << cut;
        EXPECT_FALSE(archive.IsOpen());
    }
}

std::vector<uint8_t> Header(uint32_t treeOffset);
void Put(std::vector<uint8_t>& out, uint32_t v);

// A directory cut short names the read that ran out: 1 the count, 2 a name
// length, 3 a name, 4 the flags, 5 a file record.
TEST_F(BigFileManagerTest, ATreeCutShortNamesTheReadThatRanOut)
{
    // Offsets in this tree: count 0 to 3, name length 4 to 7, name 8 to 11, flags 12 to 15, file
    // record 16 to 27, then name length 28 to 31, name 32, flags 33 to 36 and the inner count 37
    // to 40. Flag 1 marks the directory, which is followed by its own listing in place of the
    // 12-byte record.
    std::vector<uint8_t> tree;
    Put(tree, 2);  // a file, then a directory
    Put(tree, 4);
    tree.insert(tree.end(), {'f', 'i', 'l', 'e'});
    Put(tree, 0);
    Put(tree, 7), Put(tree, 0), Put(tree, 0);
    Put(tree, 1);
    tree.push_back('d');
    Put(tree, 1);
    Put(tree, 0);  // the directory's own count
    struct Case {
        size_t length;
        int detail;
    };
    // A length equal to a field's first offset leaves that field out entirely: 12 stops before the
    // flags and gives 4. Stopping inside a field gives the same number, as 16 and 27 do for the
    // record.
    const Case kCases[] = {{2, 1}, {4, 2}, {6, 2}, {9, 3}, {12, 4}, {16, 5}, {27, 5}, {28, 2},
                           {32, 3}, {33, 4}, {37, 1}, {39, 1}};
    for (const Case& c : kCases) {
        std::vector<uint8_t> bytes = Header(32);
        bytes.insert(bytes.end(), tree.begin(), tree.begin() + c.length);
        Write(bytes);
        CBigFileManager archive;
        archive.Initialize(kBigFileLibraryVersion);
        EXPECT_EQ(archive.OpenArchive(m_path), 0) << c.length;
        EXPECT_EQ(archive.GetErrorCode(), kBigFileIoError) << c.length;
        EXPECT_EQ(archive.GetErrorDetail(), c.detail) << c.length;
    }
    // The uncut tree has to open, or the failures above could come from badly built bytes rather
    // than from the cuts.
    std::vector<uint8_t> bytes = Header(32);
    bytes.insert(bytes.end(), tree.begin(), tree.end());
    Write(bytes);
    CBigFileManager archive;
    archive.Initialize(kBigFileLibraryVersion);
    EXPECT_EQ(archive.OpenArchive(m_path), 1) << "the whole tree";
}

// Builds the 32-byte header: 16 magic bytes and four low-byte-first words, the last two being the
// tree offset and the data base. Both get treeOffset, so a tree appended directly after the header
// needs the value 32.
std::vector<uint8_t> Header(uint32_t treeOffset)
{
    std::vector<uint8_t> out = {'R', 'i', 'v', 'a', 'R', 'E', ' ', '-', ' ', '2', '.', '0', '2', '.', '0', 0x1A};
    for (uint32_t v : {0u, 0u, treeOffset, treeOffset})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST_F(BigFileManagerTest, HostileTreesAreRefusedWithTheirCodes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> tree;
        int code, detail;
    };
    std::vector<uint8_t> huge, longName, deep, twice, offside;
    // Over four billion entries are promised and none follows. The expected detail is 2, so
    // reading must get as far as the first entry's name length before it fails, whatever the count
    // says.
    Put(huge, 0xFFFFFFFF);
    Put(longName, 1);
    // The length is refused on its own: detail is 2, not 3, though 20 more bytes follow.
    Put(longName, 0x7FFFFFFF);
    longName.resize(longName.size() + 20);
    // Each round nests one directory inside the last. The depth limit has to trip before the bytes
    // run out, since that would give an i/o error instead.
    for (int i = 0; i < 300; ++i) {
        Put(deep, 1);
        Put(deep, 1);
        deep.push_back('d');
        Put(deep, 1);
    }
    Put(twice, 2);
    for (int i = 0; i < 2; ++i) {
        Put(twice, 1);
        // The names differ in case alone, and lookup ignores case, so the second clashes with the
        // first.
        twice.push_back(i ? 'A' : 'a');
        Put(twice, 2);
        Put(twice, 0), Put(twice, 0), Put(twice, 0);
    }
    const Case cases[] = {
        {"huge count", huge, kBigFileIoError, 2},
        {"long name", longName, kBigFileIoError, 2},
        {"deep", deep, kBigFileStackFull, 0},
        {"same name twice", twice, kBigFileInvalid, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Header(32);
        bytes.insert(bytes.end(), c.tree.begin(), c.tree.end());
        Write(bytes);
        CBigFileManager archive;
        archive.Initialize(kBigFileLibraryVersion);
        EXPECT_EQ(archive.OpenArchive(m_path), 0) << c.what;
        EXPECT_EQ(archive.GetErrorCode(), c.code) << c.what;
        EXPECT_EQ(archive.GetErrorDetail(), c.detail) << c.what;
    }
    std::vector<uint8_t> bytes = Header(1000);
    Write(bytes);
    CBigFileManager archive;
    EXPECT_EQ(archive.OpenArchive(m_path), 0);
    EXPECT_EQ(archive.GetErrorCode(), kBigFileIoError);
}

TEST_F(BigFileManagerTest, DamagedDataGivesAShortReadAndAnError)
{
    const std::string data = Text(20000, 3);
    std::vector<uint8_t> packed = CBigFileEncoder::Encode(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    packed.resize(packed.size() / 3);
    CBigFileWriter w;
    w.AddRaw("cut.bin", packed, 20000, 1);
    // Two bytes stand for a claimed 50. This must be the last data in the archive, or the read
    // would go on into the next entry and deliver more than two.
    w.AddRaw("past-end", {'a', 'b'}, 50, 0);
    ASSERT_EQ(Open(w), 1);

    int h = 0;
    ASSERT_EQ(m_archive.OpenFile("cut.bin", h, kBigFileBinary), 1);
    std::string buffer(20000, '\0');
    size_t read = 0;
    EXPECT_EQ(m_archive.ReadFile(h, buffer.data(), 20000, &read), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileDecoderError);
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, 20000u);
    // What was delivered before the damage has to be right and counted in read, even though the
    // call returns 0.
    EXPECT_EQ(buffer.substr(0, read), data.substr(0, read));
    EXPECT_EQ(m_archive.SeekFile(h, 19999, 0), 0);

    ASSERT_EQ(m_archive.OpenFile("past-end", h, kBigFileBinary), 1);
    EXPECT_EQ(m_archive.ReadFile(h, buffer.data(), 50, &read), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileIoError);
    EXPECT_EQ(read, 2u);
    EXPECT_TRUE(m_archive.IsEndOfFile(h));
}

TEST_F(BigFileManagerTest, UnknownHandlesAreRefused)
{
    CBigFileWriter w;
    w.AddFile("a", std::string("a"));
    ASSERT_EQ(Open(w), 1);
    char b;
    size_t read = 7;
    for (int handle : {-1, 0, 5, 256}) {
        EXPECT_EQ(m_archive.ReadFile(handle, &b, 1, &read), 0);
        EXPECT_EQ(read, 0u);
        EXPECT_EQ(m_archive.GetErrorCode(), kBigFileBadHandle);
        EXPECT_EQ(m_archive.SeekFile(handle, 0, 0), 0);
        EXPECT_EQ(m_archive.TellFile(handle), -1);
        // Closing a handle that is not open counts as success, while reading and seeking fail.
        EXPECT_EQ(m_archive.CloseFile(handle), 1);
    }
    int h = 0;
    EXPECT_EQ(m_archive.OpenFile(nullptr, h, kBigFileBinary), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileBadParameter);
    EXPECT_EQ(m_archive.OpenFile(std::string(300, 'a').c_str(), h, kBigFileBinary), 0);
}

TEST_F(BigFileManagerTest, ReopeningTheSamePathKeepsTheArchive)
{
    CBigFileWriter w;
    w.AddFile("a", std::string("a"));
    ASSERT_EQ(Open(w), 1);
    int h = 0;
    ASSERT_EQ(m_archive.OpenFile("a", h, kBigFileBinary), 1);
    std::string upper = m_path;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // On a case-sensitive file system the upper-case path does not exist, so success here means
    // the open archive was recognised and kept. A real reopening would have closed h, as
    // CloseArchive does below.
    EXPECT_EQ(m_archive.OpenArchive(upper), 1);
    EXPECT_EQ(m_archive.GetFileLength(h), 1);  // still open
    EXPECT_EQ(m_archive.CloseArchive(), 1);
    EXPECT_EQ(m_archive.GetFileLength(h), -1);
    EXPECT_EQ(m_archive.OpenArchive(m_path + ".missing"), 0);
    EXPECT_EQ(m_archive.GetErrorCode(), kBigFileCannotOpen);
}

TEST(BigFileErrors, TextsFollowTheLibraryFormat)
{
    struct Case {
        int code, detail;
        const char* text;
    };
    // The code is padded to four places, hence the extra spaces before -1. A bad handle's detail
    // is shown in hex, 300 being 12c, and codes without a text of their own drop the detail.
    const Case cases[] = {
        {kBigFileNoError, 0, ""},
        {kBigFileIoError, 3, "BigFile Error -5110\tFile i/o error (3)."},
        {kBigFileCannotOpen, 0, "BigFile Error -5100\tFile cannot be opened.(0)."},
        {kBigFileBadHandle, 300, "BigFile Error -5550\tbad big file handle (12c)."},
        {kBigFileDecoderError, 1, "BigFile Error -5570\tUndefined error."},
        {kBigFileCompressedText, 0, "BigFile Error -5580\tUndefined error."},
        {-1, 0, "BigFile Error   -1\tUndefined error."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBigFile::FormatError(c.code, c.detail), c.text) << c.code;
}

TEST_F(BigFileManagerTest, ThreadsReadInterleavedEntries)
{
    const std::string stored = Text(300000, 4), packed = Text(300000, 5);
    CBigFileWriter w;
    w.AddFile("stored", stored);
    w.AddFile("packed", packed, Storage::Compressed);
    ASSERT_EQ(Open(w), 1);

    std::atomic<int> failures = 0;
    // Runs in three threads that share m_archive, each with its own handle and random sequence.
    // Two of them read the same packed entry under different case, so decoding state mixed up
    // between handles would show as wrong bytes.
    const auto reader = [&](const char* name, const std::string& expected, uint32_t seed) {
        std::mt19937 random(seed);
        for (int round = 0; round < 3; ++round) {
            int h = 0;
            if (!m_archive.OpenFile(name, h, kBigFileBinary)) {
                ++failures;
                return;
            }
            std::string got, buffer(3000, '\0');
            size_t read = 0;
            // The added 1 keeps a request from being 0, which would read nothing and look like the
            // end.
            while (m_archive.ReadFile(h, buffer.data(), 1 + random() % buffer.size(), &read) && read)
                got.append(buffer, 0, read);
            failures += got != expected;
            m_archive.CloseFile(h);
        }
    };
    // cref passes the long strings without copying them. They and failures live in this test's
    // frame, so the threads must be joined before it returns.
    std::thread a(reader, "stored", std::cref(stored), 1), b(reader, "packed", std::cref(packed), 2),
        c(reader, "PACKED", std::cref(packed), 3);
    a.join(), b.join(), c.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
