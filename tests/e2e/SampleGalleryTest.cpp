// The sample's gallery in the running game: the garden's script unlocks a
// picture, the hall's movie, the theme and the comics; the gallery opened
// from the game's menu shows their four thumbnails, the picture full screen
// at a replayed click, and the movie, skipped by a click, back to the grid.
#include "game/GalleryInterface.h"
#include "sound/Movie.h"
#include "tests/e2e/SampleGameChecks.h"

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";
// The cells' corners on the 1024 x 768 screen; a thumbnail is 256 x 192.
constexpr int32_t kCellX[3] = {101, 383, 666};
constexpr int32_t kCellY[3] = {19, 240, 460};

// On the stepped clock: the movie's sound, which paces its pictures, plays
// on the game's time, so a click replayed a few passes into the movie always
// lands before its end.
class SampleGalleryTest : public SampleGameAtTheGate {
protected:
    SampleGalleryTest() : SampleGameAtTheGate(CSampleGame::Clock::kStepped) {}

    CGalleryInterface* Page() const { return dynamic_cast<CGalleryInterface*>(m_core->GetInterface()); }
    static int32_t CellCentreX(int cell) { return kCellX[cell % 3] + 128; }
    static int32_t CellCentreY(int cell) { return kCellY[cell / 3] + 96; }
    bool ShowsThumbnail(int cell, uint32_t colour) const
    {
        return NearColour(PixelAt(CellCentreX(cell), CellCentreY(cell)), colour);
    }
    bool ShowsGrid() const
    {
        for (int k = 0; k < 4; ++k)
            if (!ShowsThumbnail(k, kSampleGallery[k].colour))
                return false;
        return true;
    }
    // A replayed click there, once the click before has been replayed whole.
    void ClickAt(int32_t x, int32_t y)
    {
        m_game.RunUntil([this] {
            return !m_core->IsTransitionRunning() && !m_core->GetInputRecorder()->IsReplaying();
        });
        GetMouse().SetPosition(x, y);
        ReplayLeftClick(*m_core);
    }
};

TEST_F(SampleGalleryTest, TheMenuOpensTheUnlockedMediaAndTheirViews)
{
    // The garden's script has unlocked the four media, once each.
    const std::optional<std::string> list = CAdventureCore::ProfileFile("Profile1", CAdventureCore::kMediaList);
    ASSERT_TRUE(list);
    std::ifstream in(*list);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected;
    for (const SampleGalleryMedia& media : kSampleGallery)
        expected += std::string(media.line) + "\n";
    EXPECT_EQ(text.str(), expected);

    m_core->CreateInterface("Menus");
    ASSERT_TRUE(m_game.RunUntil([this] {
        const CScriptOwner* screen = m_core->GetCurScreen();
        return screen && screen->GetScriptFile() == kMenus;
    })) << m_game.Log();
    m_core->GetScriptManager().ExecuteString("MENUS.Gallery()");
    ASSERT_TRUE(m_game.RunUntil([this] { return Page() && !m_core->IsTransitionRunning(); })) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return ShowsGrid(); })) << m_game.Log();
    CGalleryInterface* page = Page();
    ASSERT_EQ(page->GetMedia().size(), 4u);
    EXPECT_FALSE(page->GetCell(4)->IsVisible());

    // The picture, full screen, over where the other thumbnails were.
    ClickAt(CellCentreX(0), CellCentreY(0));
    ASSERT_TRUE(m_game.RunUntil(
        [&] { return !page->IsGridMode() && NearColour(PixelAt(512, 280), kSampleGalleryPictureColour); }))
        << m_game.Log();
    EXPECT_EQ(page->GetSelected(), 0);
    EXPECT_TRUE(NearColour(PixelAt(CellCentreX(1), CellCentreY(1)), kSampleGalleryPictureColour));
    EXPECT_FALSE(ShowsThumbnail(0, kSampleGallery[0].colour));

    // A click on the view: the grid again.
    ClickAt(512, 280);
    ASSERT_TRUE(m_game.RunUntil([&] { return page->IsGridMode() && ShowsGrid(); })) << m_game.Log();

    // The movie plays, a click skips it, and the grid comes back.
    ClickAt(CellCentreX(1), CellCentreY(1));
    ASSERT_TRUE(m_game.RunUntil([&] { return page->IsVideoPlaying(); })) << m_game.Log();
    EXPECT_FALSE(m_core->GetInputSwitch().IsOn());
    m_game.RunPasses(3);
    ASSERT_TRUE(page->IsVideoPlaying()) << "still playing";
    const int32_t frames = page->GetVideo().GetMovie()->GetFrameCount();
    ClickAt(512, 384);
    int32_t lastFrame = 0;
    ASSERT_TRUE(m_game.RunUntil([&] {
        if (page->IsVideoPlaying() && page->GetVideo().GetMovie())
            lastFrame = page->GetVideo().GetMovie()->GetCurrentFrame();
        return !page->IsVideoPlaying() && page->IsGridMode();
    })) << m_game.Log();
    EXPECT_LT(lastFrame, frames - 1) << "skipped before its end";
    EXPECT_TRUE(m_core->GetInputSwitch().IsOn());
    // The pointer, drawn where it stands, away from the thumbnails once the
    // click has been replayed.
    m_game.RunUntil([this] { return !m_core->GetInputRecorder()->IsReplaying(); });
    GetMouse().SetPosition(1000, 740);
    ASSERT_TRUE(m_game.RunUntil([&] { return ShowsGrid(); })) << m_game.Log();
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
