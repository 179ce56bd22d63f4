// Sprite and sprite-world files whose header or pieces claim far more than
// the file holds: nothing larger than the file may be allocated while the
// engine loads them.
#include "items/Spr.h"
#include "items/SpwFile.h"
#include "items/spr/SprFormat.h"
#include "tests/items/SpriteFixture.h"
#include "tests/support/AllocationWatch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

using Bytes = std::vector<uint8_t>;

// Requests above this are refused rather than taken.
constexpr size_t kRefuseAbove = size_t(64) << 20;
// Larger than the fixed buffers of the file manager and of the log line a
// refused file writes (64 KiB).
constexpr size_t kPadded = 128 * 1024;

void Put(Bytes& bytes, size_t at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

uint32_t Get(const Bytes& bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

Bytes Sprite()
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(HoledImage(8, 8, 0xFF20A040));
    return writer.Build();
}

Bytes World()
{
    CSpriteWriter writer = CSpriteWriter::World(64);
    writer.AddWorldFrame({{0, 4, 4, HoledImage(8, 8, 0xFF20A040)}});
    return writer.Build();
}

// Where the first frame's first piece keeps its row bytes: after the header,
// the palette, the frame table, the frame header and the piece's other fields.
size_t FirstRowBytesAt(const Bytes& file)
{
    const size_t palette = Get(file, SprFormat::kPaletteCountAt, 2);
    const size_t frames = Get(file, SprFormat::kFrameCountAt, 2);
    return SprFormat::kHeaderSize + palette * 4 + frames * 4 + SprFormat::kFrameHeaderSize +
           SprFormat::kPieceHeaderSize - 4;
}

// The file with one field raised, padded past those buffers.
Bytes Raised(Bytes file, size_t at, uint32_t value, size_t size)
{
    Put(file, at, value, size);
    file.resize(std::max(file.size(), kPadded), 0);
    return file;
}

using InflatedSpriteLengths = SpriteTest;

TEST_F(InflatedSpriteLengths, NothingLargerThanTheFileIsAllocated)
{
    Start(CPixelFormat::kX8R8G8B8);
    const Bytes sprite = Sprite();
    const Bytes world = World();
    const std::function<bool(const char*)> loadSprite = [](const char* name) { return CSpr().Load(name); };
    const std::function<bool(const char*)> loadWorld = [](const char* name) { return CSpwFile().Load(name); };
    // The fixtures load as they are: each row fails on the field it raises.
    WriteData("Long.spr", Raised(sprite, SprFormat::kFrameCountAt, 1, 2));
    ASSERT_TRUE(loadSprite("Long.spr"));
    WriteData("Long.spr", Raised(world, SprFormat::kFrameCountAt, 1, 2));
    ASSERT_TRUE(loadWorld("Long.spr"));
    struct Case {
        const char* reader;
        Bytes bytes;
        const std::function<bool(const char*)>& load;
    };
    const Case cases[] = {
        {"sprite file length", Raised(sprite, SprFormat::kFileLengthAt, SprFormat::kMaxFileLength, 4), loadSprite},
        {"sprite frame count", Raised(sprite, SprFormat::kFrameCountAt, 0xFFFF, 2), loadSprite},
        {"sprite palette count", Raised(sprite, SprFormat::kPaletteCountAt, 0xFFFF, 2), loadSprite},
        {"sprite row bytes", Raised(sprite, FirstRowBytesAt(sprite), 0x7FFFFFF0, 4), loadSprite},
        {"sprite-world file length", Raised(world, SprFormat::kFileLengthAt, SprFormat::kMaxFileLength, 4),
         loadWorld},
        {"sprite-world frame count", Raised(world, SprFormat::kFrameCountAt, 0xFFFF, 2), loadWorld},
        {"sprite-world row bytes", Raised(world, FirstRowBytesAt(world), 0x7FFFFFF0, 4), loadWorld},
    };
    for (const Case& c : cases) {
        WriteData("Long.spr", c.bytes);
        bool loaded = true;
        size_t largest = 0;
        {
            CAllocationWatch watch(kRefuseAbove);
            try {
                loaded = c.load("Long.spr");
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << c.reader << ": an allocation was refused";
            }
            largest = watch.Largest();
        }
        EXPECT_FALSE(loaded) << c.reader;
        EXPECT_LE(largest, c.bytes.size()) << c.reader << ": a file of " << c.bytes.size() << " bytes";
    }
}

}  // namespace
