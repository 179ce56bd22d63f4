// The hall's character from the installed data: its model and state file read
// through the file manager, its automaton run frame by frame.
#include "engine3d/3DScene.h"
#include "files/BFLoader.h"
#include "platform/MessageBox.h"
#include "sample/SampleBuilder.h"
#include "tests/e2e/SampleGameChecks.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "views3d/3DItem.h"
#include "views3d/AnimationAutomataState.h"

#include <gtest/gtest.h>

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
    CSampleGame game(CSampleGame::Mode::kInstalled);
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
    CSampleGame game(CSampleGame::Mode::kInstalled);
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
