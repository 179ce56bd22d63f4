// The attic seen from its hatch on the running sample game, on the game clock
// the test steps: reached by play from the garden gate, the keeper drawn over
// the attic's picture walks where the player clicks; sent to his lectern he
// says his line, offers two answers, and the one about the stone wall opens
// its encyclopedia card once he has said his retort.
#include "game/AdventureDialogManager.h"
#include "tests/e2e/SampleAttic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;

const char* AtticLine(uint32_t id) { return SampleLineText(kSampleAtticLines, id); }

C3DVector LecternSpot()
{
    const C3DVector centre = (kSampleAtticLectern.low + kSampleAtticLectern.high) * 0.5f;
    return {centre.x, 0.0f, centre.z};
}

class SampleAtticTest : public SampleGameAtTheGate {
protected:
    SampleAtticTest() : SampleGameAtTheGate(CSampleGame::Clock::kStepped) {}

    void SetUp() override
    {
        SampleGameAtTheGate::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ClimbToTheAtticView(m_game)) << m_game.Log();
        m_keeper = AtticKeeper(*m_core);
        ASSERT_NE(m_keeper, nullptr);
        m_hud = AtticHud(*m_core);
        ASSERT_NE(m_hud, nullptr);
    }
    int KeeperPixelsAt(const C3DVector& world) const { return KeeperPixels(m_game, SceneOnScreen(*m_core, world)); }
    // Sends the keeper to his lectern and waits for the answers he offers.
    void TalkToTheKeeper()
    {
        ASSERT_TRUE(WalkTheKeeperTo(m_game, LecternSpot())) << m_game.Log();
        EXPECT_EQ(Global(*m_core, "ATTIC_TALK"), "3201");
        EXPECT_FALSE(m_hud->IsCursorShown()) << "the pointer hides while he talks";
        // His subtitle, in his colour: its panel fades in over game time while
        // the voice plays on in real time, so one step of the clock gets there.
        m_game.RunPasses(1);
        m_game.AdvanceClock(300);
        EXPECT_TRUE(m_game.RunUntil([this] { return SubtitlePixels(m_game, *m_hud, 0xE6DC78) > 50; }, 20));
        EXPECT_EQ(AtticSubtitle(*m_core), AtticLine(3201));
        ASSERT_TRUE(m_game.RunUntil([this] { return m_hud->IsInChoiceList(); })) << m_game.Log();
        m_game.RunPasses(2);
    }

    C3DItem* m_keeper = nullptr;
    CAdventureInterface* m_hud = nullptr;
};

TEST_F(SampleAtticTest, TheKeeperIsDrawnOverThePictureAndWalksWhereClicked)
{
    EXPECT_EQ(Global(*m_core, "CLICKED"), kSampleAtticZone);
    CFixedView3DItem* view = AtticView(*m_core);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_keeper->GetView(), view);
    EXPECT_EQ(view->grounds.count("#Ground"), 1u);
    EXPECT_LT((m_keeper->GetPosition() - kSampleAtticKeeperStart).Length(), 0.01f);
    m_game.RunPasses(3);
    const C3DVector away(16, 0, 4);
    EXPECT_GT(KeeperPixelsAt(kSampleAtticKeeperStart), 100);
    EXPECT_EQ(KeeperPixelsAt(away), 0);

    // Away from the lectern he walks there and says nothing.
    ASSERT_TRUE(WalkTheKeeperTo(m_game, away)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "ATTIC_ARRIVALS"), "Keeper arrived;");
    EXPECT_LT((view->clickPoint - away).Length(), 0.1f);
    EXPECT_LT((m_keeper->GetPosition() - away).Length(), 1.0f);
    m_game.RunPasses(60);
    EXPECT_EQ(m_keeper->GetAnimationName(), "Idle");
    EXPECT_LT((m_keeper->GetPosition() - away).Length(), 1.0f) << "he stands where he arrived";
    EXPECT_FALSE(m_hud->IsInDialog());
    EXPECT_EQ(Global(*m_core, "ATTIC_TALK"), "");
    EXPECT_EQ(KeeperPixelsAt(kSampleAtticKeeperStart), 0);
    EXPECT_GT(KeeperPixelsAt(away), 100);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

TEST_F(SampleAtticTest, TheAnswerAboutTheWallOpensItsCard)
{
    ASSERT_NO_FATAL_FAILURE(TalkToTheKeeper());
    const CLinkTextItem* list = AtticChoices(*m_core);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> labels;
    for (const CLinkTextItem::Entry& entry : list->GetEntries())
        labels.push_back(std::to_string(entry.card) + " " + entry.label);
    EXPECT_EQ(labels, (std::vector<std::string>{std::string("3202 ") + AtticLine(3202),
                                                 std::string("3203 ") + AtticLine(3203)}));
    // While the answers are offered, a click on the floor sends him nowhere.
    const C3DVector standing = m_keeper->GetPosition();
    ClickInTheAttic(m_game, kSampleAtticKeeperStart);
    m_game.RunPasses(20);
    EXPECT_LT((m_keeper->GetPosition() - standing).Length(), 0.01f);
    EXPECT_TRUE(m_hud->IsInChoiceList());

    ASSERT_TRUE(ChooseInTheAttic(m_game, 3202));
    // The click that chose the answer does not cut the keeper's retort short.
    ASSERT_TRUE(m_game.RunUntil([this] { return Global(*m_core, "ATTIC_TALK") == "3204"; })) << m_game.Log();
    m_game.RunPasses(1);
    EXPECT_EQ(Global(*m_core, "ATTIC_TALK"), "3204") << "his retort plays on";
    EXPECT_EQ(AtticSubtitle(*m_core), AtticLine(3204));
    EXPECT_FALSE(m_hud->IsBaseDocShown()) << "the card waits for the end of his retort";
    ASSERT_TRUE(m_game.RunUntil([this] { return m_hud->IsBaseDocShown(); })) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "ENCYCLOPEDIA_CARD"), std::to_string(kSampleAtticCard));
    EXPECT_FALSE(m_hud->IsInDialog());
    EXPECT_TRUE(m_hud->IsCursorShown());
    auto* dialogs = dynamic_cast<CAdventureDialogManager*>(m_core->GetDialogManager());
    ASSERT_NE(dialogs, nullptr);
    EXPECT_TRUE(dialogs->HasRetortBeenTold("R_Wall"));
    EXPECT_FALSE(dialogs->HasRetortBeenTold("R_Nothing"));

    // A click closes the card; the next one sends him off again.
    ClickInTheAttic(m_game, kSampleAtticKeeperStart);
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_hud->IsBaseDocShown(); })) << m_game.Log();
    EXPECT_LT((m_keeper->GetPosition() - standing).Length(), 0.01f);
    ASSERT_TRUE(WalkTheKeeperTo(m_game, kSampleAtticKeeperStart)) << m_game.Log();
    EXPECT_LT((m_keeper->GetPosition() - kSampleAtticKeeperStart).Length(), 1.0f);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The two answers are drawn around the middle of their panel, not at its
// top.
TEST_F(SampleAtticTest, TheAnswersSitAroundTheMiddleOfTheirPanel)
{
    ASSERT_NO_FATAL_FAILURE(TalkToTheKeeper());
    constexpr uint32_t kAnswerColour = 0xE6E6E6;
    ASSERT_TRUE(m_game.RunUntil([this] { return AtticChoiceRows(m_game, *m_hud, kAnswerColour).first >= 0; }, 40));
    m_game.AdvanceClock(1000);
    m_game.RunPasses(2);
    const auto [first, last] = AtticChoiceRows(m_game, *m_hud, kAnswerColour);
    ASSERT_GE(first, 0);
    const CWidget* panel = m_hud->GetDialogue(3);
    const float height = float(m_core->GetScreenHeight());
    const float panelTop = panel->GetY() * height;
    const float panelMiddle = panelTop + panel->GetHeight() * height / 2;
    const float panelHeight = panel->GetHeight() * height;
    EXPECT_GT(float(last - first), panelHeight / 8) << "two lines of answers";
    // The empty line after the last answer is centred with them: half a line
    // of leeway.
    EXPECT_NEAR((float(first) + float(last)) / 2, panelMiddle, panelHeight / 6)
        << "answers from row " << first << " to " << last << " in a panel from " << panelTop << " to "
        << panelTop + panelHeight;
    EXPECT_GT(float(first) - panelTop, panelHeight / 8) << "room above the first answer";
}

TEST_F(SampleAtticTest, TheOtherAnswerEndsTheTalkWithoutACard)
{
    ASSERT_NO_FATAL_FAILURE(TalkToTheKeeper());
    ASSERT_TRUE(ChooseInTheAttic(m_game, 3203));
    ASSERT_TRUE(m_game.RunUntil([this] { return AtticSubtitle(*m_core) == AtticLine(3205); })) << m_game.Log();
    ASSERT_TRUE(m_game.RunUntil([this] { return !m_hud->IsInDialog(); })) << m_game.Log();
    m_game.RunPasses(10);
    EXPECT_FALSE(m_hud->IsBaseDocShown());
    EXPECT_EQ(Global(*m_core, "ATTIC_TALK"), "");
    EXPECT_TRUE(m_hud->IsCursorShown());
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The hatch's lid on the picture leads back down to the attic, facing its
// window.
TEST_F(SampleAtticTest, TheHatchLeadsBackDownToTheAttic)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
    ASSERT_FALSE(picture.empty());
    const auto shown = [&](float x, float z) {
        const C3DVector at = SceneOnScreen(*m_core, {x, kSampleAtticHatch.low.y, z});
        return picture[size_t(at.y) * size_t(width) + size_t(at.x)];
    };
    // The lid's top is painted where the camera sees it, and only there.
    const SampleBox& lid = kSampleAtticHatch;
    for (float x : {lid.low.x + 0.3f, lid.high.x - 0.3f})
        for (float z : {lid.low.z + 0.3f, lid.high.z - 0.3f})
            EXPECT_TRUE(NearColour(shown(x, z), kSampleAtticHatchColour, 12)) << x << " " << z;
    for (float x : {lid.low.x - 0.5f, lid.high.x + 0.5f})
        EXPECT_TRUE(NearColour(shown(x, lid.low.z + 1), kSampleAtticPictureColour, 12)) << x;
    ClickInTheAttic(m_game, {(kSampleAtticHatch.low.x + kSampleAtticHatch.high.x) * 0.5f, kSampleAtticHatch.low.y,
                             (kSampleAtticHatch.low.z + kSampleAtticHatch.high.z) * 0.5f});
    ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 3) && !m_core->IsTransitionRunning(); }))
        << m_game.Log();
    EXPECT_EQ(m_core->FindItem("Keeper"), nullptr);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The whole attic as the full game's playthrough plays it.
TEST(SampleAtticPlayTest, TheAtticIsPlayedFromTheGardenGate)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kSkipped, CSampleGame::Clock::kStepped);
    ASSERT_NO_FATAL_FAILURE(StartAndPlayTheAttic(game));
    CAdventureCore& core = *game.Core();
    // The card's page fades in over the attic's view.
    EXPECT_TRUE(game.RunUntil([&] { return InTheAtticView(core); }, 60));
    EXPECT_EQ(Global(core, "ENCYCLOPEDIA_CARD"), std::to_string(kSampleAtticCard));
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
