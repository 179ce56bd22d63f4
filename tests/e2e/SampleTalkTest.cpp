// The keeper's talk at the garden gate on the running sample game, on the
// game clock the test steps: the zone's script hides the pointer and has the
// keeper say two voiced lines, whose subtitle the presented picture shows; a
// space cuts the first line short and the second follows; then a click on
// one of the two retorts offered tells it, and the dialogue's script answers.
// The space is replayed through the input recorder; the click, below the
// recorder's 800 x 600 reach, comes through the window system.
#include "core/DialogManager.h"
#include "core/level/Scene.h"
#include "game/AdventureDialogManager.h"
#include "framework/Window.h"
#include "game/AdventureInterface.h"
#include "platform/InjectedInput.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/LinkTextItem.h"
#include "ui/TxtItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace e2e;

const char* LineText(uint32_t id) { return SampleLineText(kSampleGateLines, id); }

class SampleTalkTest : public SampleGameAtTheGate {
protected:
    SampleTalkTest() : SampleGameAtTheGate(CSampleGame::Clock::kStepped) {}

    void SetUp() override
    {
        SampleGameAtTheGate::SetUp();
        if (HasFatalFailure())
            return;
        m_hud = dynamic_cast<CAdventureInterface*>(m_core->GetMainInterface());
        ASSERT_NE(m_hud, nullptr);
    }
    std::string Subtitle() const
    {
        const auto* text = dynamic_cast<const CTxtItem*>(m_hud->GetDialogue(1)->GetItem());
        return text ? text->GetText() : "";
    }
    // Light pixels of the presented picture inside the first text panel.
    int LightPixelsInPanel() const { return SubtitlePixels(m_game, *m_hud, 0xE6DC78); }
    void Replay(const std::string& sequence)
    {
        ASSERT_TRUE(m_game.RunUntil([this] { return !m_core->GetInputRecorder()->IsReplaying(); }));
        CInputRecorder* recorder = m_core->GetInputRecorder();
        recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
            bytes = sequence;
            return true;
        });
        recorder->PlaySequence("Scp\\Talk.rec");
    }
    std::string Talk() { return Global(*m_core, "TALK"); }

    CAdventureInterface* m_hud = nullptr;
};

TEST_F(SampleTalkTest, TheKeeperIsCutShortThenAnswersTheRetortChosen)
{
    const CScene* garden = m_core->GetCurScene();
    ASSERT_NE(garden, nullptr);
    ASSERT_NE(garden->FindItem("Keeper"), nullptr) << "the keeper's zone in the garden";
    // The zone's click, as the garden's script hears it.
    ASSERT_EQ(m_core->GetScriptManager().ExecuteString("WARP_1.ZoneClicNotify('Keeper', 1, 1)"), 0) << m_game.Log();
    const uint32_t start = m_game.Now();
    EXPECT_FALSE(m_hud->IsCursorShown()) << "the script hides the pointer before the lines";
    EXPECT_TRUE(m_hud->IsInDialog());
    EXPECT_EQ(Talk(), "3101");

    // The first line's subtitle, in the speaker's colour, over the garden.
    // Its panel fades in over game time from its first update, while the
    // voice plays on in real time: a slow build gets there in one step of
    // the clock.
    m_game.RunPasses(1);
    m_game.AdvanceClock(300);
    ASSERT_TRUE(m_game.RunUntil([&] { return LightPixelsInPanel() > 50; }, 20)) << m_game.Log();
    EXPECT_EQ(Subtitle(), LineText(3101));

    // A space cuts it short; the second line follows at once.
    Replay(CSequenceWriter().Press(CAdventureInterface::kKeySpace, 20, 40).Build());
    ASSERT_TRUE(m_game.RunUntil([&] { return Talk() == "3102"; })) << m_game.Log();
    EXPECT_LT(m_game.Now() - start, 3000u) << "the four-second line was cut";
    m_game.RunPasses(2);
    EXPECT_EQ(Subtitle(), LineText(3102));

    // The second line ends by itself: the two retorts are offered.
    ASSERT_TRUE(m_game.RunUntil([&] { return m_hud->IsInChoiceList(); })) << m_game.Log();
    const auto* list = dynamic_cast<const CLinkTextItem*>(m_hud->GetDialogue(3)->GetItem());
    ASSERT_NE(list, nullptr);
    std::vector<int32_t> cards;
    for (const CLinkTextItem::Entry& entry : list->GetEntries())
        if (cards.empty() || cards.back() != entry.card)
            cards.push_back(entry.card);
    ASSERT_EQ(cards, (std::vector<int32_t>{3103, 3104}));

    // A click on the first retort tells it; the dialogue's script answers.
    const CLinkTextItem::Entry& way = list->GetEntries().front();
    m_game.RunPasses(2);
    // The list lies below the replays' 800 x 600 reach: the click takes the
    // window system's road, as the player's does.
    const int32_t x = int32_t(list->GetX() * float(m_core->GetScreenWidth())) + (way.rect.left + way.rect.right) / 2;
    const int32_t y = int32_t(list->GetY() * float(m_core->GetScreenHeight())) + (way.rect.top + way.rect.bottom) / 2;
    GetMouse().SetPosition(x, y);
    m_game.RunPasses(2);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, true, x, y);
    m_game.RunPasses(2);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, false, x, y);
    ASSERT_TRUE(m_game.RunUntil([&] { return Global(*m_core, "GATE_ANSWER") != ""; }))
        << m_game.Log() << " last " << Global(*m_core, "LAST_ACTION") << " goto " << Global(*m_core, "LAST_GOTO") << " chosen "
        << Global(*m_core, "CHOSEN_RETORT") << " heard " << Global(*m_core, "GATE_HEARD") << " rect " << way.rect.left << ","
        << way.rect.top << "," << way.rect.right << "," << way.rect.bottom << " item " << list->GetX() << "," << list->GetY()
        << " mouse " << GetMouse().GetX() << "," << GetMouse().GetY() << " state " << list->GetEntries().front().state
        << " enabled " << list->IsEnabled() << " visible " << list->IsVisible() << "/" << m_hud->GetDialogue(3)->IsVisible();
    EXPECT_EQ(Global(*m_core, "GATE_ANSWER"), "The way is through the door.");
    EXPECT_EQ(Global(*m_core, "CHOSEN_RETORT"), "3103");
    auto* dialogs = dynamic_cast<CAdventureDialogManager*>(m_core->GetDialogManager());
    ASSERT_NE(dialogs, nullptr);
    EXPECT_TRUE(dialogs->HasRetortBeenTold("R_Way"));
    EXPECT_FALSE(dialogs->HasRetortBeenTold("R_Bye"));
    m_game.RunPasses(2);
    EXPECT_EQ(Subtitle(), LineText(3105));

    // Said to its end, the retort closes the talk and gives the pointer back.
    ASSERT_TRUE(m_game.RunUntil([&] { return !m_hud->IsInDialog(); })) << m_game.Log();
    EXPECT_TRUE(m_hud->IsCursorShown());
    EXPECT_EQ(Talk(), "");
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

}  // namespace
