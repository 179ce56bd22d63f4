/*
 * Builds JP6 cube files in memory, opens them and compares the decoded faces with known colours.
 * The loader works as a cursor: after opening, a ReadFace moves on by one face, and ReadPlane then
 * applies to the face just read. It must be given its version text before it opens anything. The
 * tests of bad files change single fields of a good file and separate what opening refuses from
 * what only reading a face can find.
 */
#include "items/JP6Loader.h"

#include "files/FileManager.h"
#include "framework/BufferSurface.h"
#include "framework/Log.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kSize = 32;

class JP6LoaderTest : public ::testing::Test {
protected:
    // Without this text the loader opens nothing, so the tests sharing the fixture depend on it.
    JP6LoaderTest() { m_loader.SetVersion("v2.00.00"); }

    // The colour (0xRRGGBB, within a JPEG's error) at a pixel of a 24-bit image.
    static bool Near(const CBufferSurface& image, int32_t x, int32_t y, uint32_t rgb)
    {
        // Pixels are stored blue first, so the lowest byte of the colour is compared with the
        // first byte.
        const uint8_t* p = image.PixelAt(x, y);
        const int want[3] = {int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int(rgb >> 16)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - want[c]) > 24)
                return false;
        return true;
    }

    // Declared before the loader because members are built in this order and the loader is
    // constructed from it.
    CFileManager m_files;
    CJP6Loader m_loader{m_files};
};

// Each face shows its own colour with the black quarter at the top left:
// faces come in cube order whatever the version stores, rows top down.
TEST_F(JP6LoaderTest, EveryVersionGivesTheFacesInCubeOrder)
{
    const auto faces = MarkedCubeFaces(kSize);
    for (int32_t version : {0x10000, 0x20000, 0x20001}) {
        ASSERT_TRUE(m_loader.OpenData(WriteJP6(version, kSize, kSize, faces))) << std::hex << version;
        EXPECT_EQ(m_loader.GetFaceWidth(), kSize);
        EXPECT_EQ(m_loader.GetFaceHeight(), kSize);
        CBufferSurface image(kSize, kSize, CPixelFormat::kR8G8B8);
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(m_loader.ReadFace(image)) << version << " face " << k;
            // The three points tell a flipped picture from a correct one. Upside down, the black
            // quarter would cover (2, 29); mirrored, it would cover (29, 2).
            EXPECT_TRUE(Near(image, 2, 2, 0)) << std::hex << version << " face " << k;
            EXPECT_TRUE(Near(image, kSize - 3, 2, kJP6FaceColours[k])) << std::hex << version << " face " << k;
            EXPECT_TRUE(Near(image, 2, kSize - 3, kJP6FaceColours[k])) << std::hex << version << " face " << k;
        }
        EXPECT_FALSE(m_loader.ReadFace(image)) << "a seventh face";
        m_loader.Close();
    }
}

TEST_F(JP6LoaderTest, OpensThroughTheFileManager)
{
    CTemporaryFolder root;
    const auto bytes = WriteJP6(0x20001, kSize, kSize, MarkedCubeFaces(kSize));
    // The file is asked for with other letter case and a backslash, and without the leading
    // folders, so the file manager has to resolve all three.
    root.Write("CMN/CMN/Pano/Hall.jp6", std::string(bytes.begin(), bytes.end()));
    m_files.SetRootPath(root.Path().c_str());
    m_files.SetDeveloperMode(true);
    EXPECT_TRUE(m_loader.Open("Pano\\hall.JP6"));
    EXPECT_FALSE(m_loader.Open("Pano\\missing.jp6"));
}

TEST_F(JP6LoaderTest, AlphaRunsCrossRowEnds)
{
    auto faces = MarkedCubeFaces(8);
    // Front: 6 pixels of 10, then 5 of 20 (two of them on row 1), then a run of
    // 256 that would pass the last pixel.
    faces[0].hasAlpha = true;
    // A pair is a count less one, then a value. The first two runs cover 6 + 5 = 11 of the 64
    // pixels, the third is cut to the remaining 53, and the last pair finds no pixel left.
    faces[0].alphaRuns = {5, 10, 4, 20, 255, 30, 255, 40};
    faces[0].hasDepth = true;
    faces[0].depth = {1, 2, 3};
    ASSERT_TRUE(m_loader.OpenData(WriteJP6(0x20001, 8, 8, faces)));
    CBufferSurface face(8, 8, CPixelFormat::kR8G8B8);
    CBufferSurface planes(8, 8, CPixelFormat::kA8R8G8B8);
    std::fill_n(planes.bits, 8 * 8 * 4, 0);
    ASSERT_TRUE(m_loader.ReadFace(face));
    EXPECT_TRUE(m_loader.ReadPlane(planes, CJP6Loader::kAlphaPlane));
    // Depth goes into the same surface before the alpha is checked, so the checks also show that
    // it leaves the alpha bytes alone.
    EXPECT_TRUE(m_loader.ReadPlane(planes, CJP6Loader::kDepthPlane));
    // Pixels 5 and 6 lie on either side of the first change. The second run ends at pixel 10,
    // which is (2, 1) in rows of 8, and the third begins at (3, 1).
    EXPECT_EQ(planes.PixelAt(5, 0)[3], 10);
    EXPECT_EQ(planes.PixelAt(6, 0)[3], 20);
    EXPECT_EQ(planes.PixelAt(2, 1)[3], 20);
    EXPECT_EQ(planes.PixelAt(3, 1)[3], 30);
    EXPECT_EQ(planes.PixelAt(7, 7)[3], 30);
    EXPECT_FALSE(m_loader.ReadPlane(planes, 0x200));

    // The next face has no plane: alpha 255 everywhere, answered false.
    ASSERT_TRUE(m_loader.ReadFace(face));
    EXPECT_FALSE(m_loader.ReadPlane(planes, CJP6Loader::kAlphaPlane));
    EXPECT_EQ(planes.PixelAt(0, 0)[3], 255);
    EXPECT_EQ(planes.PixelAt(7, 7)[3], 255);
}

TEST_F(JP6LoaderTest, PlanesOfAnUntaggedVersionAreLeftAlone)
{
    auto faces = MarkedCubeFaces(8);
    faces[0].hasAlpha = true;
    ASSERT_TRUE(m_loader.OpenData(WriteJP6(0x20000, 8, 8, faces)));
    CBufferSurface face(8, 8, CPixelFormat::kR8G8B8);
    CBufferSurface planes(8, 8, CPixelFormat::kA8R8G8B8);
    // The filler 7 tells an untouched surface from one set to 255, which is what a face without
    // alpha gets in version 0x20001.
    std::fill_n(planes.bits, 8 * 8 * 4, 7);
    ASSERT_TRUE(m_loader.ReadFace(face));
    EXPECT_FALSE(m_loader.ReadPlane(planes, CJP6Loader::kAlphaPlane));
    EXPECT_EQ(planes.PixelAt(0, 0)[3], 7);
}

TEST_F(JP6LoaderTest, OnlyTheKnownVersionTextMakesItWork)
{
    const auto bytes = WriteJP6(0x20001, 8, 8, MarkedCubeFaces(8));
    // A loader of its own, since the fixture's has its version text already. A wrong text must not
    // enable it, nor spoil it for the right one later.
    CJP6Loader loader(m_files);
    EXPECT_FALSE(loader.OpenData(bytes));
    EXPECT_FALSE(loader.SetVersion("v2.00.01"));
    EXPECT_FALSE(loader.OpenData(bytes));
    EXPECT_TRUE(loader.SetVersion("v2.00.00"));
    EXPECT_TRUE(loader.OpenData(bytes));
    // A known code has its own text; a code outside the table gets the general one.
    EXPECT_EQ(std::string(CJP6Loader::GetErrorText(-8104)), "Erreur decompression des données impossible !");
    EXPECT_EQ(std::string(CJP6Loader::GetErrorText(1)), "Erreur inconu !");
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Low byte first: 0x20002 is written as 02 00 02 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Entry e's field f (0 size of entry, 1 offset, 2 size, 3 flags) of a version 2 header.
constexpr size_t EntryField(int e, int f)
{
    // The entries follow 14 bytes of header and take 16 bytes each, so the offset of entry 2 is at
    // 14 + 32 + 4 = 50.
    return 14 + 16 * size_t(e) + 4 * size_t(f);
}

TEST_F(JP6LoaderTest, MalformedFilesAreRefusedSafely)
{
    const auto good = WriteJP6(0x20001, 16, 16, MarkedCubeFaces(16));
    const auto otherSize = WriteJP6(0x20001, 16, 16, MarkedCubeFaces(24));
    // The front is entry 2 in the file but the first face read, so damage there shows at the first
    // ReadFace. Two bytes of the offset are enough while it stays below 65536.
    const uint32_t frontOffset = good[EntryField(2, 1)] | good[EntryField(2, 1) + 1] << 8;
    // Refused when opening, opened but refused by ReadFace, or accepted by ReadFace with a black
    // picture.
    enum Outcome { kRefused, kFaceRefused, kFaceBlack };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Outcome outcome;
    };
    // Changes a copy of the good file, so a row differs from it only in what its name says.
    auto patched = [&](auto change) {
        auto bytes = good;
        change(bytes);
        return bytes;
    };
    // Bytes 8 to 11 hold width and height, low byte first: 01 20 is 0x2001 = 8193, one more than
    // the largest side. The header with its six entries takes 14 + 96 = 110 bytes, so a cut at 60
    // falls inside the table. An offset equal to the file size is the first one outside it.
    const Case kCases[] = {
        {"empty", {}, kRefused},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 60), kRefused},
        {"magic", patched([](auto& b) { b[2] = 'X'; }), kRefused},
        {"version", patched([](auto& b) { PutU32(b, 4, 0x20002); }), kRefused},
        {"zero width", patched([](auto& b) { b[8] = b[9] = 0; }), kRefused},
        {"sides of 65535", patched([](auto& b) { b[8] = b[9] = b[10] = b[11] = 0xFF; }), kRefused},
        {"width of 8193", patched([](auto& b) { b[8] = 0x01, b[9] = 0x20; }), kRefused},
        {"offset past the end", patched([&](auto& b) { PutU32(b, EntryField(0, 1), uint32_t(b.size())); }), kRefused},
        {"negative size", patched([](auto& b) { PutU32(b, EntryField(3, 2), 0xFFFFFFF0); }), kRefused},
        {"size past the end", patched([](auto& b) { PutU32(b, EntryField(5, 2), 0x7FFFFFF0); }), kRefused},
        {"missing JPG tag", patched([&](auto& b) { b[frontOffset] = 'X'; }), kFaceRefused},
        {"section length 0", patched([&](auto& b) { PutU32(b, frontOffset + 4, 0); }), kFaceRefused},
        {"section past the entry", patched([&](auto& b) { PutU32(b, frontOffset + 4, 0x100000); }), kFaceRefused},
        {"pictures of another size", otherSize, kFaceBlack},
        {"truncated file", std::vector<uint8_t>(good.begin(), good.end() - 10), kRefused},
    };
    for (const Case& c : kCases) {
        ASSERT_EQ(m_loader.OpenData(c.bytes), c.outcome != kRefused) << c.what;
        if (c.outcome == kRefused)
            continue;
        CBufferSurface image(16, 16, CPixelFormat::kR8G8B8);
        // Filled with grey so that black can only come from the loader writing it.
        std::fill_n(image.bits, 16 * 16 * 3, 0x77);
        EXPECT_EQ(m_loader.ReadFace(image), c.outcome == kFaceBlack) << c.what;
        if (c.outcome == kFaceBlack)
            EXPECT_EQ(image.PixelAt(15, 15)[0], 0) << c.what;
    }
}

TEST_F(JP6LoaderTest, Version1FacesMustBeInOrder)
{
    auto bytes = WriteJP6(0x10000, 8, 8, MarkedCubeFaces(8));
    PutU32(bytes, 16, 0x7FFFFFFF);  // offset 1 after all the others
    // Opening itself must refuse the file, before a face is asked for.
    EXPECT_FALSE(m_loader.OpenData(bytes));
}

TEST_F(JP6LoaderTest, RefusesAnImageOfAnotherSize)
{
    ASSERT_TRUE(m_loader.OpenData(WriteJP6(0x20001, 16, 16, MarkedCubeFaces(16))));
    CBufferSurface small(8, 8, CPixelFormat::kR8G8B8);
    EXPECT_FALSE(m_loader.ReadFace(small));
    // The sides are right here and only the pixel format differs, at 4 bytes a pixel instead of 3.
    CBufferSurface wide(16, 16, CPixelFormat::kX8R8G8B8);
    EXPECT_FALSE(m_loader.ReadFace(wide));
}

// A header asking for faces larger than any the engine draws is refused
// before anything of that size is made, with a line in the log.
TEST_F(JP6LoaderTest, HugeFaceSidesAreRefusedWithALogLine)
{
    CTemporaryFolder folder;
    SetLoggingEnabled(true);
    CreateLog(folder.File("engine.log").c_str(), true, false);
    auto bytes = WriteJP6(0x20001, 16, 16, MarkedCubeFaces(16));
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xFF;
    const bool opened = m_loader.OpenData(bytes);
    // Logging is shared by the whole process, so it is turned off before the result is checked and
    // the log read.
    CreateLog("", false, false);
    SetLoggingEnabled(false);
    EXPECT_FALSE(opened);
    EXPECT_NE(folder.Read("engine.log").find("Erreur( CJP6Loader \\ Open ) : Taille de face trop grande (65535 x 65535) !"),
              std::string::npos);
    // The largest usable side still opens.
    bytes[8] = 0x00, bytes[9] = 0x20, bytes[10] = 0x00, bytes[11] = 0x20;
    // 00 20 is 0x2000 = 8192. The pictures inside are still 16 x 16, so this succeeds only because
    // opening does not compare them with the header.
    EXPECT_TRUE(m_loader.OpenData(bytes));
}

// A face whose picture cannot be decoded is passed: the faces after it are
// read in their places.
TEST_F(JP6LoaderTest, ADamagedFaceMovesOnToTheNextFace)
{
    auto faces = MarkedCubeFaces(16);
    faces[1].jpeg.assign(40, 0x55);                                       // not a JPEG at all
    faces[3].jpeg.resize(faces[3].jpeg.size() / 2);                       // cut inside its data
    for (int32_t version : {0x20000, 0x20001}) {
        ASSERT_TRUE(m_loader.OpenData(WriteJP6(version, 16, 16, faces))) << std::hex << version;
        CBufferSurface image(16, 16, CPixelFormat::kR8G8B8);
        for (int k = 0; k < 6; ++k) {
            ASSERT_TRUE(m_loader.ReadFace(image)) << version << " face " << k;
            // The surface still holds face 0 at this point, so the loader has to clear it for face
            // 1. Face 3 need only be accepted: a picture cut in half may decode in part, so its
            // pixels are not checked.
            if (k == 1)
                EXPECT_TRUE(Near(image, 12, 12, 0)) << "black, not the face before it";
            else if (k != 3)
                EXPECT_TRUE(Near(image, 12, 12, kJP6FaceColours[k])) << std::hex << version << " face " << k;
        }
        // The damaged faces count among the six, so nothing is left to read.
        EXPECT_FALSE(m_loader.ReadFace(image));
    }
}

}  // namespace
