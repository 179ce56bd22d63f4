// The sprite wrapper in hardware mode: pieces rendered into scratch textures
// and drawn as quads, with the states of opaque and transparent drawing.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/Keyboard.h"
#include "items/Spr.h"
#include "tests/items/SprHardwareFixture.h"

namespace {


class SprWrapperHardwareTest : public SprHardwareTest {
protected:
    // Writes a one-frame sprite of a single opaque colour. Its channels all differ, so swapped
    // channels would show in the texels.
    void WriteBox(const std::string& name, int32_t width, int32_t height)
    {
        CSpriteWriter writer = CSpriteWriter::Sprite();
        writer.AddFrame(SpriteImage::Filled(width, height, 0xFF8090A0));
        WriteData(name, writer.Build());
    }
    CBufferSurface m_frame{1024, 768, CPixelFormat::kX8R8G8B8};
};

TEST_F(SprWrapperHardwareTest, ZonesAreDrawnOnTheSmallestTextureOrIn128PixelTiles)
{
    struct Case {
        int32_t width, height;
        std::vector<int32_t> sides;
    };
    // The side must be larger than the zone, not equal to it: 15 fits 16, but 16 already takes 32.
    // Zones beyond the largest texture are cut into tiles of 128: 300 x 100 gives 128 + 128 + 44
    // columns in one row, and 129 x 129 needs two columns by two rows, so four tiles.
    const Case cases[] = {
        {15, 15, {16}}, {16, 4, {32}}, {63, 63, {64}}, {127, 2, {128}}, {300, 100, {128, 128, 128}},
        {129, 129, {128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        WriteBox("Box.spr", c.width, c.height);
        CSpr sprite;
        ASSERT_TRUE(sprite.Load("Box.spr"));
        // The requests pile up over the fixture's life, so they are emptied for each case, like
        // the device's calls.
        m_asked.clear();
        m_device.ClearCalls();
        sprite.Draw(m_frame, 100, 50, 0, false, 0.0f);
        EXPECT_EQ(m_asked, c.sides) << c.width << " x " << c.height;
        EXPECT_EQ(Quads(), c.sides.size()) << c.width << " x " << c.height;
    }
}

TEST_F(SprWrapperHardwareTest, TheLastTileHoldsWhatIsLeftOfTheZone)
{
    WriteBox("Wide.spr", 300, 100);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Wide.spr"));
    sprite.Draw(m_frame, 0, 0, 0, false, 0.0f);
    // The 128 texture was filled last by the third tile: 44 texels wide.
    const CBufferSurface& texels = m_scratch.at(128)->surface;
    const auto* row = reinterpret_cast<const uint32_t*>(texels.bits);
    // The third tile starts at column 256, which leaves 300 - 256 = 44 columns, so index 43 is its
    // last texel in the first row.
    EXPECT_EQ(row[43], 0xFF8090A0u);
    EXPECT_EQ(m_scratch.at(128)->surface.uploads, 3);
}

TEST_F(SprWrapperHardwareTest, OnlyOpaqueDrawingBlendsOneAndTheLevelSetsTheConstantAlpha)
{
    WriteBox("Box.spr", 10, 10);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Box.spr"));
    // Returns the calls of one draw at the given level. The calls are cleared first, so the lists
    // can be compared and the quad count at the end covers the last draw alone.
    const auto statesOf = [&](int32_t level) {
        sprite.SetTransparency(level);
        m_device.ClearCalls();
        sprite.Draw(m_frame, 0, 0, 0, false, 0.0f);
        return m_device.CallTexts();
    };
    const auto has = [](const std::vector<std::string>& calls, const std::string& text) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(text) != std::string::npos; });
    };
    const std::vector<std::string> opaque = statesOf(31);
    const std::vector<std::string> half = statesOf(15);
    // In Direct3D's blend factors 2 is ONE and 5 is SRCALPHA. Level 31 is the opaque one.
    EXPECT_TRUE(has(opaque, "D3DRS_SRCBLEND 2")) << "one";
    EXPECT_TRUE(has(half, "D3DRS_SRCBLEND 5")) << "source alpha";
    EXPECT_NE(opaque, half);
    EXPECT_EQ(Quads(), 1u);
}

TEST_F(SprWrapperHardwareTest, HoldingBInDeveloperModeSwitchesBlendingOff)
{
    WriteBox("Box.spr", 10, 10);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Box.spr"));
    const auto blendingOff = [&] {
        m_device.ClearCalls();
        sprite.Draw(m_frame, 0, 0, 0, false, 0.0f);
        const auto calls = m_device.CallTexts();
        // Compares the whole call text, so a value that merely begins with 0 would not match.
        return std::find(calls.begin(), calls.end(), "SetRenderState D3DRS_ALPHABLENDENABLE 0") != calls.end();
    };
    // The key goes down before developer mode is on, which shows that neither condition is enough
    // by itself; the last check then drops the key and keeps the mode.
    GetKeyboard().SetKeyDown(48, true);
    EXPECT_FALSE(blendingOff()) << "not outside developer mode";
    m_core->SetDevMode(true);
    EXPECT_TRUE(blendingOff());
    GetKeyboard().SetKeyDown(48, false);
    EXPECT_FALSE(blendingOff());
}

TEST_F(SprWrapperHardwareTest, PositionsAreScaledToTheDevice)
{
    // Replaces the fixture's one-to-one cameras with a device twice the size in both directions:
    // 101 becomes 202 and 50 becomes 100.
    m_core->SetCameras(640, 480, 1280, 960);
    WriteBox("Box.spr", 10, 10);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Box.spr"));
    SprZone zone;
    sprite.GetZone(m_frame, 101, 50, 0, zone);
    EXPECT_EQ(zone.x, 202);
    EXPECT_EQ(zone.y, 100);
}

TEST_F(SprWrapperHardwareTest, TexelsFollowTheScratchSurfaceFormat)
{
    WriteBox("Box.spr", 10, 10);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Box.spr"));
    struct Case {
        CPixelFormat format;
        size_t quads;
        uint32_t firstTexel;
    };
    // A 4444 texel keeps the high four bits of each channel: FF, 80, 90, A0 become F, 8, 9, A. A
    // 565 surface has no alpha bits and is refused, so there is no quad and the texel stays 0.
    const Case cases[] = {
        {CPixelFormat::kA8R8G8B8, 1, 0xFF8090A0}, {CPixelFormat::kA4R4G4B4, 1, 0xF89A}, {CPixelFormat::kR5G6B5, 0, 0}};
    for (const Case& c : cases) {
        CScratchTexture texture(m_device, 16, c.format);
        std::fill_n(texture.surface.bits, 16 * 16 * 2, 0);
        // Ignores the requested side, which is enough here because the 10 x 10 box fits 16. The
        // lambda refers to this pass's texture, so the draw has to happen within the same pass.
        SetSprScratchSource([&](int32_t side) { return SprScratchTexture{&texture.surface, &texture, side}; });
        m_device.ClearCalls();
        sprite.Draw(m_frame, 0, 0, 0, false, 0.0f);
        EXPECT_EQ(Quads(), c.quads) << c.format.Name();
        uint32_t first = 0;
        // Copies two or four bytes into a zeroed value, so a 16-bit texel compares without stray
        // upper bits.
        std::memcpy(&first, texture.surface.bits, size_t(c.format.BytesPerPixel()));
        EXPECT_EQ(first, c.firstTexel) << c.format.Name();
    }
}

TEST_F(SprWrapperHardwareTest, WithoutScratchTexturesNothingIsDrawn)
{
    WriteBox("Box.spr", 10, 10);
    CSpr sprite;
    ASSERT_TRUE(sprite.Load("Box.spr"));
    // Drawing has to cope with an empty source by giving up before any quad is issued.
    SetSprScratchSource(nullptr);
    sprite.Draw(m_frame, 0, 0, 0, false, 0.0f);
    EXPECT_EQ(Quads(), 0u);
}

}  // namespace
