/*
 * Builds and takes down the interface environment that the tests share: an installed core, a
 * display attached to a recording device, and a font manager that draws into memory. Text reaches
 * its surfaces through two callbacks that point back into the fixture, which sets the order of the
 * teardown. DrawnQuads turns the recorded vertex bytes back into corners for the tests to compare.
 */
#include "tests/ui/UiFixture.h"

#include "framework/VertexFormat.h"
#include "game/AdventureCore.h"

#include <cstdlib>

namespace {

// Text is laid out with the fonts the test tree names, whatever the machine
// has configured; set before the first font is made.
const bool kPinnedFonts = [] {
    setenv("FONTCONFIG_FILE", TEST_SOURCE_DIR "/tests/ui/fonts.conf", 1);
    return true;
}();

const CVertexFormat kImmediateFormat(0x2011, 2);

}  // namespace

UiTest::UiTest()
{
    (void)kPinnedFonts;
    CCore::SetInstance(nullptr);
    m_core = new CUiTestCore(m_folder.File("bin/game"));
    CCore::SetInstance(m_core);
    m_core->SetScreen(800, 600);
    CDisplay::ResetStates();
    CDisplay::AttachDevice(&m_device, 800, 600);
    // Makes five square tiles, of side 16, 32, 64, 128 and 256.
    for (int32_t side = 16; side <= 256; side *= 2)
        m_tiles[side] = std::make_unique<CTileTexture>(m_device, side);
    TextTargets targets;
    targets.scratch = [this] { return &m_scratch; };
    targets.tile = [this](int32_t side) {
        // Noted before the lookup, so a side is on record even when at() throws because no such
        // tile exists.
        m_asked.push_back(side);
        CTileTexture& tile = *m_tiles.at(side);
        return TextTile{&tile.surface, &tile, side};
    };
    Fonts().SetTextTargets(std::move(targets));
    EXPECT_TRUE(Fonts().Init(CAdventureCore::GetFontTableSize(), CAdventureCore::GetFontTable(), 0));
    m_device.SetKeepDrawnVertices(true);
    m_device.BeginScene();
    // Starting the fonts may already have used the device; clearing here lets a test count its
    // calls from zero.
    m_device.ClearCalls();
}

UiTest::~UiTest()
{
    // The callbacks hold this fixture and hand out its tiles, so they go first, then the tiles,
    // and the device is detached before its member is destroyed.
    Fonts().SetTextTargets({});
    m_tiles.clear();
    CDisplay::ReleaseImmediateBuffer();
    CDisplay::AttachDevice(nullptr, 0, 0);
    CCore::SetInstance(nullptr);
}

std::vector<std::vector<UiTest::Corner>> UiTest::DrawnQuads() const
{
    std::vector<std::vector<Corner>> quads;
    for (const std::vector<uint8_t>& bytes : m_device.DrawnVertices()) {
        std::vector<Corner>& corners = quads.emplace_back();
        // Steps one whole vertex at a time and ignores bytes at the end that do not fill one.
        for (size_t offset = 0; offset + kImmediateFormat.VertexSize() <= bytes.size();
             offset += kImmediateFormat.VertexSize()) {
            const CVertex vertex = kImmediateFormat.Unpack(bytes.data() + offset);
            corners.push_back({vertex.position[0], vertex.position[1], vertex.texCoords[0][0], vertex.texCoords[0][1]});
        }
    }
    return quads;
}
