// The sample's comics in the running game: opened by the game's screen
// factory at the garden gate, its three frames appear one after the other
// in the presented pictures, the second waiting for a replayed click, and its
// end reaches the page's script and the gate's scene script before the
// game's interface returns.
#include "core/Interface.h"
#include "game/Comics.h"
#include "game/ComicsInterface.h"
#include "tests/e2e/SampleGameChecks.h"

namespace e2e {
namespace {

class SampleComicsTest : public SampleGameAtTheGate {
protected:
    CComicsInterface* Page() const { return dynamic_cast<CComicsInterface*>(m_core->GetInterface()); }
    // Whether the middle of a frame's place shows its colour.
    bool Shows(int frame) const
    {
        const SampleComicsFrame& f = kSampleComicsFrames[frame];
        return NearColour(PixelAt(f.place.x + f.place.width / 2, f.place.y + f.place.height / 2), f.colour & 0xFFFFFF,
                          24);
    }
};

TEST_F(SampleComicsTest, TheFramesShowInTurnAndTheEndReachesThePageAndTheScene)
{
    CInterface* game = m_core->GetInterface();
    auto* comics = dynamic_cast<CComics*>(m_core->CreateInterface("Comics"));
    ASSERT_NE(comics, nullptr);
    comics->SetComicsScript("Scp\\Comics\\Sample.scp");
    comics->SetSpriteFile("Spr\\Comics.spr");
    comics->SetSoundFile("Snd\\Comics.wav");
    comics->SetFrameTime(0, 300);
    comics->SetFrameTime(2, 300);
    ASSERT_TRUE(m_game.RunUntil([this] { return Page() && Page()->GetCurrentFrame() == 1; })) << m_game.Log();
    // Frame 1 has no time: it stays until a click, fading in over frame 0.
    ASSERT_TRUE(m_game.RunUntil([this] { return Shows(0) && Shows(1); })) << m_game.Log();
    EXPECT_FALSE(Shows(2));
    EXPECT_EQ(Page()->GetCurrentFrame(), 1);

    ReplayLeftClick(*m_core);
    ASSERT_TRUE(m_game.RunUntil([this] { return Page() && Page()->GetCurrentFrame() == 2; })) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return Global(*m_core, "COMICS_PAGE_ENDED") != ""; })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "COMICS_PAGE_ENDED"), "Scp\\Comics\\Sample.scp");
    EXPECT_EQ(Global(*m_core, "COMICS_ENDED"), "Scp\\Comics\\Sample.scp");
    ASSERT_TRUE(m_game.RunUntil([this, game] { return m_core->GetInterface() == game; })) << m_game.Log();
    EXPECT_EQ(m_core->GetCurScreen(), nullptr);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
}  // namespace e2e
