/*
 * Checks the std::istream that the manager hands out for archive entries and loose files: reading
 * to the end, seeking, putting back, text mode and lifetime. SetUp packs a compressed and a plain
 * entry into one archive, adds a loose file and lists all three. Most tests open through a wrapper
 * that gives the stream back to CloseStream by itself; the loader test closes by hand.
 */
#include "files/BFLoader.h"
#include "files/FileManager.h"
#include "tests/support/BigFileWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

// The files are all on the hard disk, so no prompt is expected, but outside developer mode the
// manager opens nothing without a callback.
bool NeverAsked(int, void*) { return false; }

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // More than two blocks of 4096 bytes, so reads and seeks cross block boundaries.
        for (int i = 0; m_data.size() < 10000; ++i)
            m_data += "line " + std::to_string(i) + "\r\n";
        CBigFileWriter w;
        w.AddFile("Db\\Scene.db", m_data, CBigFileWriter::Storage::Compressed);
        w.AddFile("Txt\\Notes.txt", std::string("one\r\ntwo\r\n"));
        m_root.Write("cd1/cmn_cmn.bf", "");
        ASSERT_TRUE(w.WriteTo(m_root.File("cd1/cmn_cmn.bf")));
        m_root.Write("CMN/CMN/Tex/Wall.tga", "loose texture");
        m_files.SetRootPath(m_root.Path().c_str());
        m_files.SetFindDiscCallback(&NeverAsked, nullptr);
        m_files.AddBigFile("cmn_cmn.bf", 0, 1);
        m_files.AddFile("Db\\Scene.db", 0, 1);
        m_files.AddFile("Txt\\Notes.txt", 0, 1);
        m_files.AddFile("Tex\\Wall.tga", 255, 0);
    }

    using Stream = std::unique_ptr<std::istream, std::function<void(std::istream*)>>;
    Stream Open(const char* name, int mode)
    {
        // The deleter does not run for a null stream. It uses m_files, so a Stream has to go
        // before the fixture does.
        return Stream(m_files.OpenStream(name, mode), [this](std::istream* s) { m_files.CloseStream(s); });
    }
    static std::string Rest(std::istream& in) { return {std::istreambuf_iterator<char>(in), {}}; }

    CTemporaryFolder m_root;
    CFileManager m_files;
    std::string m_data;
};

TEST_F(FileStreamTest, CompressedEntryReadsToItsEndAndSeeksBack)
{
    Stream in = Open("db\\scene.DB", kStreamInput | kStreamBinary);
    ASSERT_TRUE(in);
    EXPECT_EQ(Rest(*in), m_data);
    // Reaching the end set the stream's flags; without clear, peek would report the end without
    // asking the buffer.
    in->clear();
    EXPECT_EQ(in->peek(), std::char_traits<char>::eof());

    in->clear();
    in->seekg(100);
    char buffer[50];
    in->read(buffer, 50);
    EXPECT_EQ(std::string(buffer, 50), m_data.substr(100, 50));
    EXPECT_EQ(in->tellg(), 150);
    in->seekg(-10, std::ios::end);
    EXPECT_EQ(Rest(*in), m_data.substr(m_data.size() - 10));
    in->clear();
    in->seekg(-20, std::ios::cur);  // from the end: 20 before it
    EXPECT_EQ(in->tellg(), static_cast<std::streamoff>(m_data.size() - 20));
    in->seekg(0);
    EXPECT_EQ(Rest(*in), m_data);
}

TEST_F(FileStreamTest, PeekAndPutBackNeverRepeatABytePastTheEnd)
{
    Stream in = Open("Db\\Scene.db", kStreamInput | kStreamBinary);
    ASSERT_TRUE(in);
    std::string read;
    while (in->peek() != std::char_traits<char>::eof())
        read += static_cast<char>(in->get());
    EXPECT_EQ(read, m_data);

    in->clear();
    in->seekg(0);
    std::string block(4096, '\0');
    in->read(block.data(), 4096);  // the block boundary
    // With 4096 bytes consumed, unget steps back to byte 4095, the last of the first block, and
    // the second get crosses into the next.
    in->unget();
    EXPECT_EQ(in->get(), static_cast<unsigned char>(m_data[4095]));
    EXPECT_EQ(in->get(), static_cast<unsigned char>(m_data[4096]));
}

TEST_F(FileStreamTest, TextModeShrinksLineEndsAndRefusesCompressedEntries)
{
    // Scene.db is compressed and opens only with kStreamBinary. Notes.txt is not, so text mode can
    // turn its \r\n into \n.
    EXPECT_EQ(Open("Db\\Scene.db", kStreamInput), nullptr);
    Stream text = Open("Txt\\Notes.txt", kStreamInput);
    ASSERT_TRUE(text);
    EXPECT_EQ(Rest(*text), "one\ntwo\n");
    Stream binary = Open("Txt\\Notes.txt", kStreamInput | kStreamBinary);
    ASSERT_TRUE(binary);
    EXPECT_EQ(Rest(*binary), "one\r\ntwo\r\n");
}

TEST_F(FileStreamTest, WritesFailAndMissingNamesGiveNoStream)
{
    Stream in = Open("Txt\\Notes.txt", kStreamInput | kStreamBinary);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->rdbuf()->sputc('x'), std::char_traits<char>::eof());
    EXPECT_EQ(Open("Txt\\Missing.txt", kStreamInput), nullptr);
    EXPECT_EQ(Open(nullptr, kStreamInput), nullptr);
    EXPECT_FALSE(m_files.CloseStream(nullptr));
}

TEST_F(FileStreamTest, LoadersOpenThroughTheManagerWithTheirPrefix)
{
    CBFLoader textures(m_files, "Tex\\");
    // Called through the base class, as code that knows only CLoader would do. The prefix turns
    // wall.tga into Tex\wall.tga.
    CLoader& loader = textures;
    std::istream* in = loader.Open("wall.tga", kStreamInput | kStreamBinary);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Rest(*in), "loose texture");
    EXPECT_TRUE(loader.Close(in));

    CBFLoader scenes(m_files, "");
    in = scenes.Open("Db\\Scene.db", kStreamInput | kStreamBinary);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Rest(*in).size(), m_data.size());
    EXPECT_TRUE(scenes.Close(in));
}

TEST_F(FileStreamTest, StreamsOutliveAReset)
{
    Stream in = Open("Db\\Scene.db", kStreamInput | kStreamBinary);
    ASSERT_TRUE(in);
    // The stream has to hold what it needs for reading, since Reset drops the manager's list and
    // handles. Its deleter later calls CloseStream on the reset manager.
    m_files.Reset();
    EXPECT_EQ(Rest(*in), m_data);
}

}  // namespace
