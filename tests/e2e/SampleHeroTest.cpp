// The hall's character from the installed data: its model and state file read
// through the file manager, its automaton run frame by frame.
#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "files/BFLoader.h"
#include "platform/MessageBox.h"
#include "sample/SampleBuilder.h"
#include "tests/e2e/SampleHall.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "views3d/3DItem.h"
#include "views3d/AnimationAutomataState.h"
#include "views3d/FixedView3DItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace e2e;

class CChangeLog : public CAnimationAutomataState {
public:
    std::vector<std::string> changes;

protected:
    void OnStateChange(const std::string& oldName, const std::string& newName) override
    {
        changes.push_back(oldName + ">" + newName);
    }
};

}  // namespace

TEST(SampleHeroTest, IdleAndWalkFollowEachOtherAsTheStateFileSays)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start()) << game.Log();
    std::vector<std::string> boxes;
    Platform::SetMessageBoxHandler([&boxes](const char* text, const char*, unsigned) { boxes.push_back(text); });
    CBFLoader loader(game.Core()->GetFileManager(), "db\\");
    C3DScene model;
    ASSERT_NO_THROW(model.Load("Hero.db", &loader));
    // The bones, then the skinned body drawn with them.
    ASSERT_EQ(model.skinGroup.objects.size(), size_t(kHeroBones) + 1);
    EXPECT_EQ(model.skinGroup.objects.back().name, "Skin");
    CAnimationAutomaton automaton;
    const bool loaded = LoadAnimationAutomaton(automaton, "Hero.au2", &loader, true);
    Platform::SetMessageBoxHandler({});
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(automaton.states.at("Idle").length, kHeroIdleFrames);
    EXPECT_EQ(automaton.states.at("Walk").length, kHeroWalkFrames);

    CChangeLog runner;
    ASSERT_TRUE(runner.Init(automaton, model.mainGroup, model.skinGroup));
    EXPECT_EQ(runner.GetCurrentStateName(), "Idle");
    for (int update = 0; update < 300; ++update) {
        runner.SetTime(runner.GetTime() + 1.0f);
        runner.Update(1.0f, 31);
    }
    // A 30-frame idle, a 20-frame walk, and so on: eleven changes in 300
    // frames, each walk leaving the character 10 further along x.
    ASSERT_EQ(runner.changes.size(), 11u);
    for (size_t i = 0; i < runner.changes.size(); ++i)
        EXPECT_EQ(runner.changes[i], i % 2 == 0 ? "Idle>Walk" : "Walk>Idle") << i;
    EXPECT_EQ(runner.GetCurrentStateName(), "Walk");
    EXPECT_NEAR(model.skinGroup.root.WorldPosition().x, 50.0f, 1e-3f);

    // "stop" cuts a walk short.
    runner.SetState("Walk");
    runner.SetEvent("stop");
    runner.SetTime(5.0f);
    runner.Update(1.0f, 31);
    EXPECT_EQ(runner.GetCurrentStateName(), "Idle");
    EXPECT_EQ(runner.GetTime(), 0.0f);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

// The hero stands in the hall (place 2) and follows the player up to the
// attic (place 3) and back: each scene's record takes over the item the
// decor carried, with its model and its automaton's state.
TEST(SampleHeroTest, TheHallsHeroTellsItsScriptAndFollowsThePlayer)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore& core = *game.Core();
    const auto goTo = [&](int place) {
        game.RunUntil([&] { return !core.IsTransitionRunning(); });
        core.ChangeScene(kSamplePlaces[place].decor, kSamplePlaces[place].scene, "");
        return game.RunUntil([&] { return IsCurrent(core, place) && !core.IsTransitionRunning(); });
    };
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(core, 0) && !core.IsTransitionRunning(); })) << game.Log();
    ASSERT_TRUE(goTo(2)) << game.Log();
    auto* hero = dynamic_cast<C3DItem*>(core.FindItem("Hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->HasAutomaton());
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    hero->PlayAnimation("Walk");
    EXPECT_EQ(Global(core, "HEARD"), "Hero End Idle;Hero Start Walk;");
    hero->SetPlaying(false);  // the walk holds while the player moves
    const C3DScene* model = &hero->GetModel();

    ASSERT_TRUE(goTo(3)) << game.Log();
    EXPECT_EQ(core.FindItem("Hero"), hero);
    ASSERT_TRUE(goTo(2)) << game.Log();
    EXPECT_EQ(core.FindItem("Hero"), hero);
    EXPECT_EQ(&hero->GetModel(), model);
    EXPECT_EQ(hero->GetAnimationName(), "Walk");
    EXPECT_EQ(hero->GetScriptId(), core.GetCurScene()->GetScriptId());
    for (CItem* carried : core.GetCurDecor()->GetCarriedItems())
        EXPECT_EQ(carried, nullptr);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

namespace {

// The sample game on a clock the test moves by hand.
class SampleHallHeroTest : public SampleHallOnAHandClock {
protected:
    int Number(const char* global) const { return std::atoi(Global(*m_core, global).c_str()); }
};

bool OnTheFloor(const C3DVector& p, float margin)
{
    const bool inside = p.x >= -margin && p.z >= -margin && p.x <= 20 + margin && p.z <= 20 + margin;
    const bool inTheMissingCorner = p.x > 10 + margin && p.z > 10 + margin;
    return inside && !inTheMissingCorner && std::abs(p.y) < 0.1f;
}

}  // namespace

// The hall seen from its door holds Hero too: its script places him at the
// door and hears his animation; through the hall's panorama and back the
// decor's Hero is taken over, his model not read again.
TEST_F(SampleHallHeroTest, TheHallsScriptHearsHeroAndTheHouseCarriesHim)
{
    ASSERT_TRUE(GoToHall()) << m_game.Log();
    const CScene* hall = m_core->GetCurScene();
    // No record skipped: the view, Hero and the zone back, each an item.
    ASSERT_EQ(hall->GetRecords().size(), 3u);
    for (const auto& record : hall->GetRecords()) {
        EXPECT_NE(record->block, nullptr) << record->itemName;
        EXPECT_NE(record->item, nullptr) << record->itemName;
    }
    C3DItem* hero = Hero();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(hero->GetView(), View());
    EXPECT_EQ(hero->GetScriptId(), hall->GetScriptId());
    EXPECT_LT((hero->GetPosition() - kSampleHallDoor).Length(), 0.01f);
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    // "PostUpdate" ends each of his frames, at most one a pass.
    const int updates = Number("HALL_UPDATES");
    RunPasses(10);
    EXPECT_GT(Number("HALL_UPDATES"), updates);
    EXPECT_LE(Number("HALL_UPDATES"), updates + 10);

    hero->PlayAnimation("Walk");
    EXPECT_EQ(Global(*m_core, "HALL_HEARD"), "Hero End Idle;Hero Start Walk;");
    hero->SetPlaying(false);  // the walk holds while the player moves
    const C3DScene* model = &hero->GetModel();
    const C3DObject* firstBone = &hero->GetModel().skinGroup.objects.front();

    ASSERT_TRUE(GoTo(kSamplePlaces[2].decor, kSamplePlaces[2].scene)) << m_game.Log();
    EXPECT_EQ(Hero(), hero);
    EXPECT_EQ(hero->GetView(), nullptr);
    ASSERT_TRUE(GoToHall()) << m_game.Log();
    EXPECT_EQ(Hero(), hero);
    EXPECT_EQ(hero->GetView(), View());
    EXPECT_EQ(hero->GetAnimationName(), "Walk");
    // Read once: the same model, its objects where they were.
    EXPECT_EQ(&hero->GetModel(), model);
    EXPECT_EQ(&hero->GetModel().skinGroup.objects.front(), firstBone);
    for (CItem* carried : m_core->GetCurDecor()->GetCarriedItems())
        EXPECT_EQ(carried, nullptr);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The road of a walk: a click on the far arm of the L sends Hero from the
// door round the corner, past the chest's trigger, to the point clicked,
// where one "InterpolationNotify" ends the walk and he stands.
TEST_F(SampleHallHeroTest, AClickRoundTheCornerWalksHeroThereOverTheFloor)
{
    const SHall hall = EnterHall();
    CFixedView3DItem* const view = hall.view;
    C3DItem* const hero = hall.hero;
    ASSERT_NE(view, nullptr) << m_game.Log();
    ASSERT_NE(hero, nullptr);
    const C3DVector target(4, 0, 17);
    const C3DVector click = OnScreen(target);
    ASSERT_GT(click.x, 0.0f);
    ASSERT_GT(click.y, 0.0f);
    ASSERT_LT(click.x, float(m_core->GetScreenWidth()));
    ASSERT_LT(click.y, float(m_core->GetScreenHeight()));
    // The trigger volume lets the pointer's ray through to the floor.
    const C3DVector trigger = (kSampleChestTrigger.low + kSampleChestTrigger.high) * 0.5f;
    const C3DVector overTrigger = OnScreen({trigger.x, 0, trigger.z});
    const CFixedView3DItem::Pick throughTrigger =
        view->PickAt(*m_core->GetCurScene()->GetFrame(), overTrigger.x, overTrigger.y);
    ASSERT_TRUE(throughTrigger.hit);
    EXPECT_NEAR(throughTrigger.point.y, 0.0f, 1e-3f);

    // Hero is drawn over the hall's picture where he stands.
    EXPECT_GT(HeroPixels(kSampleHallDoor), 100);
    EXPECT_EQ(HeroPixels(target), 0);
    GetMouse().SetPosition(int32_t(click.x), int32_t(click.y));
    ReplayLeftClick(*m_core);
    std::vector<C3DVector> walked;
    ASSERT_TRUE(RunUntil([&] {
        walked.push_back(hero->GetPosition());
        return !Global(*m_core, "HALL_ARRIVALS").empty();
    })) << m_game.Log();
    EXPECT_EQ(Number("HALL_CLICKS"), 1);
    EXPECT_LT((view->clickPoint - target).Length(), 0.1f);
    EXPECT_EQ(hero->GetBehavior(), "");
    EXPECT_TRUE(hero->GetPath().empty());
    // Every step on the floor, none across the missing corner.
    ASSERT_GT(walked.size(), 20u);
    for (size_t i = 0; i < walked.size(); ++i)
        EXPECT_TRUE(OnTheFloor(walked[i], 0.5f))
            << i << ": " << walked[i].x << " " << walked[i].y << " " << walked[i].z;
    EXPECT_LT((hero->GetPosition() - target).Length(), 1.0f);
    EXPECT_EQ(Global(*m_core, "HALL_TRIGGERS"), "Hero Enter #TriggerChest;Hero Leave #TriggerChest;");
    EXPECT_GT(Number("HALL_INSIDE"), 0);

    // He stands where he arrived, idle, and nothing more is told.
    RunPasses(300);
    EXPECT_EQ(Global(*m_core, "HALL_ARRIVALS"), "Hero arrived;");
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    EXPECT_TRUE(OnTheFloor(hero->GetPosition(), 0.0f));
    EXPECT_LT((hero->GetPosition() - target).Length(), 1.0f);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
    EXPECT_EQ(HeroPixels(kSampleHallDoor), 0);
    EXPECT_GT(HeroPixels(target), 100);
}
