// Start-up of the sprite library: the display's layout, one start, the file
// callbacks (chunked reads that feed the ambience) and the refusal of bad
// files with their handles closed.
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "items/Spr.h"
#include "items/SprLib.h"
#include "items/spr/SprFormat.h"
#include "tests/items/SpriteFixture.h"

namespace {

// Flattens the layout to plain ints, so that one comparison covers it. The order is mode, then
// shift and loss for red, green and blue, as in the table below.
std::array<int, 7> Bytes(const SprPixelLayout& layout)
{
    return {layout.mode,      layout.redShift,  layout.redLoss, layout.greenShift,
            layout.greenLoss, layout.blueShift, layout.blueLoss};
}

TEST(SprLayoutTest, LayoutFollowsTheDisplayMasks)
{
    struct Case {
        CPixelFormat format;
        std::array<int, 7> layout;
    };
    // Shift is the channel's lowest bit and loss is 8 minus its width. For 565, red has 5 bits
    // from bit 11, giving 11 and 3, and green has 6 bits from bit 5, giving 5 and 2. The 24-bit
    // format shares mode 1 with 555, so the mode alone does not tell them apart.
    const Case cases[] = {
        {CPixelFormat::kR5G6B5, {0, 11, 3, 5, 2, 0, 3}},
        {CPixelFormat::kX1R5G5B5, {1, 10, 3, 5, 3, 0, 3}},
        {CPixelFormat::kX8R8G8B8, {2, 16, 0, 8, 0, 0, 0}},
        {CPixelFormat::kB5G6R5, {0, 0, 3, 5, 2, 11, 3}},
        {CPixelFormat::kR8G8B8, {1, 16, 0, 8, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(BuildSprPixelLayout(c.format)), c.layout) << c.format.Name();
}

class SprLibTest : public SpriteTest {};

TEST_F(SprLibTest, StartsOnceUntilReleased)
{
    Start(CPixelFormat::kR5G6B5);
    EXPECT_TRUE(IsSprLibStarted());
    EXPECT_EQ(SprLibBytesPerPixel(), 2);
    // Starting again is ignored while the library is up, so a change of pixel format needs
    // ReleaseSprLib first.
    Start(CPixelFormat::kX8R8G8B8);
    EXPECT_EQ(SprLibBytesPerPixel(), 2) << "a second start changes nothing";
    ReleaseSprLib();
    EXPECT_FALSE(IsSprLibStarted());
    Start(CPixelFormat::kX8R8G8B8);
    EXPECT_EQ(SprLibBytesPerPixel(), 4);
}

TEST_F(SprLibTest, AFailedStartIsLoggedAndDrawsNothing)
{
    Start(CPixelFormat::kR8G8B8);  // 24 bits: no layout of the library
    // A refused layout still counts as started. The sign of failure is the 0 bytes per pixel, not
    // IsSprLibStarted.
    EXPECT_TRUE(IsSprLibStarted());
    EXPECT_EQ(SprLibBytesPerPixel(), 0);
    EXPECT_NE(Log().find("Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être à "
                         "coté de l'EXE !"),
              std::string::npos);
}

// The feed callback captures nothing, so it reaches the test's local vector through this pointer.
std::vector<int>* g_feeds = nullptr;

TEST_F(SprLibTest, LongReadsGoInChunksThatFeedTheAmbience)
{
    std::string bytes(600000, '\0');
    // The value changes from one byte to the next, so data read from offset 100 cannot pass for
    // data from the start.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    WriteData("Big.spr", bytes);
    std::vector<int> feeds;
    g_feeds = &feeds;
    CSpr::SetReadFeed([] { g_feeds->push_back(1); });
    CFileManager& files = Files();
    struct Case {
        uint32_t skip, count, expected;
        size_t feeds;
    };
    // A count of 0 means the rest of the file, and a count past the end is cut to what is left.
    // With one feed per chunk of a fixed size, 256000 bytes in one feed and 599900 in three put
    // that size at 256000 or more and below 299950. At the end of the file nothing is read and
    // nothing is fed.
    const Case cases[] = {
        {0, 600000, 600000, 3}, {0, 0, 600000, 3}, {100, 0, 599900, 3}, {0, 256000, 256000, 1},
        {0, 700000, 600000, 3}, {600000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        feeds.clear();
        // The file was written as Big.spr, so the lookup has to ignore case. Handle 0 stands for
        // failure.
        const uint32_t handle = CSpr::OpenSpriteCB("big.spr", &files);
        ASSERT_NE(handle, 0u);
        files.Seek(handle, long(c.skip), 0);
        std::vector<uint8_t> buffer(700000);
        EXPECT_EQ(CSpr::ReadSpriteCB(handle, buffer.data(), c.count, &files), c.expected) << c.skip << "+" << c.count;
        EXPECT_EQ(feeds.size(), c.feeds) << c.skip << "+" << c.count;
        EXPECT_EQ(std::memcmp(buffer.data(), bytes.data() + c.skip, c.expected), 0);
        CSpr::CloseSpriteCB(handle, &files);
        EXPECT_EQ(files.GetOpenFile(handle), nullptr);
    }
    feeds.clear();
    std::vector<uint8_t> buffer(16);
    // A handle that is not open gives 0 bytes and must not run the feed either.
    EXPECT_EQ(CSpr::ReadSpriteCB(12345, buffer.data(), 16, &files), 0u) << "unknown handle";
    EXPECT_TRUE(feeds.empty());
    EXPECT_EQ(CSpr::OpenSpriteCB("missing.spr", &files), 0u);
    EXPECT_NE(Log().find("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !"), std::string::npos);
    g_feeds = nullptr;
}

// Every way a file can lie about its sizes and counts.
std::vector<uint8_t> Good()
{
    // Two frames give the table a second entry, which the case with frames out of order needs, and
    // two colours give a palette that can be cut to one entry.
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(HoledImage(6, 4, 0xFF102030));
    writer.AddFrame(HoledImage(3, 3, 0xFF405060));
    return writer.Build();
}

// These helpers go through memcpy because fields need not be aligned: with the first frame at 48,
// its 32-bit row size sits at 62.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The first frame's record: palette of 2 entries at 32, table of 2 at 40.
constexpr size_t kTableAt = 40;
// Follows the first table entry, so it is right only while that entry has not been spoiled.
size_t FrameAt(const std::vector<uint8_t>& b) { return Get32(b, kTableAt); }

TEST_F(SprLibTest, BadFilesAreRefusedWithTheirHandleClosed)
{
    Start(CPixelFormat::kX8R8G8B8);
    // The header takes 32 bytes, the palette 2 * 4 and the table 2 * 4, which puts the first frame
    // at 48. If the writer changes its layout, this stops the test before the cases spoil the
    // wrong bytes.
    ASSERT_EQ(Get32(Good(), kTableAt), 48u) << "the table sits where the cases expect it";
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Header fields spoiled here: version at 4, header size at 6, file size at 8, frame count at
    // 12, palette length at 14, face size at 16. Within a frame record: piece count at 0, face at
    // 4, width at 10, height at 12, row bytes at 14. A case damages one property of a fresh good
    // file, so a refusal points to that check.
    const Case cases[] = {
        {"truncated header", [](auto& b) { b.resize(20); }},
        {"truncated frames", [](auto& b) { b.resize(b.size() - 1); }},
        {"longer than said", [](auto& b) { Put32(b, 8, uint32_t(b.size() + 5)); }},
        {"magic", [](auto& b) { b[3] = 'W'; }},
        {"version", [](auto& b) { Put16(b, 4, 2); }},
        {"header size", [](auto& b) { Put16(b, 6, 28); }},
        {"no frames", [](auto& b) { Put16(b, 12, 0); }},
        {"frame count beyond the table", [](auto& b) { Put16(b, 12, 60000); }},
        {"palette too long", [](auto& b) { Put16(b, 14, 300); }},
        {"palette empty", [](auto& b) { Put16(b, 14, 0); }},
        {"index beyond the palette", [](auto& b) { Put16(b, 14, 1); }},
        {"face size on a sprite", [](auto& b) { Put16(b, 16, 512); }},
        {"frame offset past the end", [](auto& b) { Put32(b, kTableAt, uint32_t(b.size())); }},
        {"frame offset into the table", [](auto& b) { Put32(b, kTableAt, kTableAt); }},
        {"frames out of order", [](auto& b) { Put32(b, kTableAt + 4, Get32(b, kTableAt)); }},
        {"two pieces in a sprite frame", [](auto& b) { Put16(b, FrameAt(b), 2); }},
        {"face on a sprite piece", [](auto& b) { b[FrameAt(b) + 4] = 1; }},
        {"zero width", [](auto& b) { Put16(b, FrameAt(b) + 10, 0); }},
        {"width beyond the limit", [](auto& b) { Put16(b, FrameAt(b) + 10, 5000); }},
        {"rows narrower than their runs", [](auto& b) { Put16(b, FrameAt(b) + 10, 2); }},
        {"row bytes beyond the file", [](auto& b) { Put32(b, FrameAt(b) + 14, 1u << 30); }},
        {"row bytes left over", [](auto& b) { Put32(b, FrameAt(b) + 14, Get32(b, FrameAt(b) + 14) - 1); }},
        {"more rows than bytes", [](auto& b) { Put16(b, FrameAt(b) + 12, 4000); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Good();
        c.spoil(bytes);
        WriteData("Bad.spr", bytes);
        // Opening and closing the file before and after the load brackets the handle numbers the
        // load may have been given. The check relies on numbers that rise with each open; the loop
        // then finds a handle left open between the two.
        uint32_t before = 0;
        ASSERT_TRUE(Files().Open(before, "Bad.spr", "rb"));
        Files().Close(before);
        CSpr sprite;
        EXPECT_FALSE(sprite.Load("Bad.spr")) << c.what;
        // A refused load leaves a new sprite empty, with no frames and no data.
        EXPECT_EQ(sprite.GetNb(), 0) << c.what;
        EXPECT_EQ(sprite.GetData(), nullptr) << c.what;
        uint32_t after = 0;
        ASSERT_TRUE(Files().Open(after, "Bad.spr", "rb"));
        Files().Close(after);
        for (uint32_t handle = before; handle <= after; ++handle)
            EXPECT_EQ(Files().GetOpenFile(handle), nullptr) << c.what << " leaves handle " << handle;
    }
    EXPECT_NE(Log().find("Erreur( Spr_Load ) : Fichier Bad.spr illisible ou invalide !"), std::string::npos);
    // After the whole run of refusals the library must still accept a good file.
    WriteData("Good.spr", Good());
    CSpr sprite;
    EXPECT_TRUE(sprite.Load("Good.spr"));
}

TEST_F(SprLibTest, AnEmptyOrMissingFileKeepsTheLoadedSprite)
{
    Start(CPixelFormat::kX8R8G8B8);
    WriteData("Good.spr", Good());
    WriteData("Empty.spr", std::string());
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Good.spr"));
    // These failures have to be noticed before the old data is released, since the two frames of
    // Good.spr must still be there afterwards.
    EXPECT_FALSE(sprite.Load("Empty.spr"));
    EXPECT_FALSE(sprite.Load("Missing.spr"));
    EXPECT_FALSE(sprite.Load(nullptr));
    EXPECT_EQ(sprite.GetNb(), 2);
    uint32_t handle = 0;
    ASSERT_TRUE(Files().Open(handle, "Good.spr", "rb"));
    // Handles count from 1 because 0 means failure. A fresh handle is taken as the upper bound,
    // and the lower numbers must all be closed by now.
    for (uint32_t earlier = 1; earlier < handle; ++earlier)
        EXPECT_EQ(Files().GetOpenFile(earlier), nullptr) << earlier;
    Files().Close(handle);
}

TEST_F(SprLibTest, LoadsFailBeforeTheLibraryStarts)
{
    // The file itself is good and Start is not called, so the refusal can only come from the
    // library not being up.
    WriteData("Good.spr", Good());
    CSpr sprite;
    EXPECT_FALSE(sprite.Load("Good.spr"));
}

}  // namespace
