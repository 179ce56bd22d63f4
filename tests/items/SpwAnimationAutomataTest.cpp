/*
 * Checks the animation text of sprite-world items in two stages. Parsing fills an item block with
 * frame ranges and an automaton with states, events and chances; a state object initialised from
 * that automaton then moves between the states by event and random roll. The helpers parse a text
 * into a fresh pair and count where repeated steps lead. The generator is seeded before counting,
 * so the counts are the same in each run.
 */
#include "items/SpwAnimationAutomata.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    SpwItemBlock block;
    CSpwAnimationAutomata automaton;
};

std::unique_ptr<Parsed> Parse(const std::string& text, int32_t version)
{
    auto parsed = std::make_unique<Parsed>();
    parsed->automaton.Parse(text, version, parsed->block);
    return parsed;
}

// "loop first..last xcount" or "end first..last" of an animation.
std::string Ranges(const SpwAnim& anim)
{
    // The loop is looked at first; without one the end range is shown. The start range does not
    // appear, so tests check hasStart separately.
    if (anim.hasLoop)
        return "loop " + std::to_string(anim.loopFirst) + ".." + std::to_string(anim.loopLast) + " x" +
               std::to_string(anim.loopCount);
    return "end " + std::to_string(anim.endFirst) + ".." + std::to_string(anim.endLast);
}

TEST(SpwAnimationAutomataTest, RangesAndOptions)
{
    struct Case {
        const char* text;
        int32_t version;
        const char* ranges;
    };
    // Version 2 texts count frames from 1 and are stored from 0, so "1 10" becomes 0..9, while
    // version 1 numbers are kept. A single number is both first and last frame. A plain loop runs
    // once, and a count may be attached or quoted, with -1 kept as it is. Commas separate like
    // blanks, a semicolon drops the rest of its line, an unknown word is skipped, and the braces
    // may be missing.
    const Case kCases[] = {
        {"walk \"1 10\" loop {", 2, "loop 0..9 x1"},
        {"walk \"1 10\" loop {", 1, "loop 1..10 x1"},
        {"walk \"1 10\" loop3 { }", 1, "loop 1..10 x3"},
        {"walk \"1 10\" \"loop 3\" { }", 1, "loop 1..10 x3"},
        {"walk \"1 10\" \"loop -1\" { }", 1, "loop 1..10 x-1"},
        {"walk \"2 4\" { }", 1, "end 2..4"},
        {"walk 7 { }", 1, "end 7..7"},
        {"walk, \"2 4\",, other {}", 1, "end 2..4"},
        {"; a comment\nwalk \"2 4\" ; another\n { }", 1, "end 2..4"},
        {"walk \"2 4\" loop", 1, "loop 2..4 x1"},
    };
    for (const Case& c : kCases) {
        const auto parsed = Parse(c.text, c.version);
        // The lookups with at() below would throw for a missing entry, so its presence is asserted
        // first.
        ASSERT_EQ(parsed->block.animations.count("walk"), 1u) << c.text;
        EXPECT_EQ(Ranges(parsed->block.animations.at("walk")), c.ranges) << c.text;
        EXPECT_FALSE(parsed->block.animations.at("walk").hasStart) << c.text;
    }
}

TEST(SpwAnimationAutomataTest, StatesEventsChancesAndDefault)
{
    // The same target is named twice for one event, first with a chance of 30 and then with none,
    // which counts as 100. The word end stops the parser, so the state after it is not created.
    const auto parsed = Parse("idle \"0 3\" loop default notifyloop {\n"
                              "  go \"walk 30\"\n"
                              "  go walk\n"
                              "}\n"
                              "walk \"4 7\" break notifyend { stop idle }\n"
                              "end\n"
                              "ignored \"0 1\" { }\n",
                              1);
    const CSpwAnimationAutomata& a = parsed->automaton;
    EXPECT_EQ(a.GetStates().size(), 2u);
    EXPECT_EQ(a.GetDefaultStateName(), "idle");
    EXPECT_EQ(parsed->block.initialAnimation, "idle");
    EXPECT_TRUE(parsed->block.animations.at("idle").isDefault);
    EXPECT_TRUE(parsed->block.animations.at("idle").notifyLoop);
    EXPECT_TRUE(parsed->block.animations.at("walk").notifyEnd);
    EXPECT_TRUE(a.FindState("walk")->breakable);
    // Events are numbered from 1 in the order they appear, and 0 belongs to default. An unknown
    // event also gives 0, so the id alone does not tell the two apart.
    EXPECT_EQ(a.GetEventId("default"), 0);
    EXPECT_EQ(a.GetEventId("go"), 1);
    EXPECT_EQ(a.GetEventId("stop"), 2);
    EXPECT_EQ(a.GetEventId("unknown"), 0);
    EXPECT_EQ(a.GetChance("idle", "walk"), 100);  // the later pair replaces the earlier chance
    // Both transitions stay in the list although the pair of states has a single chance.
    EXPECT_EQ(a.FindState("idle")->transitions.count(1), 2u);
    EXPECT_EQ(a.FindState("ignored"), nullptr);
}

TEST(SpwAnimationAutomataTest, ExistingEntriesKeepTheirSoundSets)
{
    SpwItemBlock block;
    // The entry exists before parsing, as it does when sounds were added first. Parsing resets its
    // ranges and the initial animation, which stays empty because the text has no default, but
    // leaves the sound set in place.
    block.animations["walk"].soundSet = std::make_unique<CItemSoundSet>();
    block.animations["walk"].soundSet->AddSound("step");
    block.animations["walk"].hasStart = true;
    block.initialAnimation = "walk";
    CSpwAnimationAutomata automaton;
    automaton.Parse("walk \"1 2\" { }", 1, block);
    const SpwAnim& walk = block.animations.at("walk");
    EXPECT_FALSE(walk.hasStart);
    EXPECT_EQ(walk.soundSet->GetSounds().count("step"), 1u);
    EXPECT_TRUE(block.initialAnimation.empty());
}

TEST(SpwAnimationAutomataTest, TextEndsAnywhere)
{
    // The texts stop inside a name, a quoted string, a block or a transition. None of them marks a
    // default state, so the automaton starts without a state and its first step reports false.
    const char* const kTexts[] = {"", "walk", "walk \"1", "walk \"1 2\" loop { go", "walk \"1 2\" { go \"idle",
                                  "; only a comment", ",,,\r\n\t "};
    for (const char* text : kTexts) {
        const auto parsed = Parse(text, 2);
        CSpwAnimationAutomataState state;
        state.Init(parsed->automaton);
        EXPECT_FALSE(state.Step()) << text;
    }
}

TEST(SpwAnimationAutomataTest, LongTargetNamesAreCut)
{
    const std::string name(300, 'x');
    // The 300-character name is shortened to 259 and the transition is still stored.
    const auto parsed = Parse("a 1 { go " + name + " }", 1);
    const auto& transitions = parsed->automaton.FindState("a")->transitions;
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions.begin()->second.size(), 259u);
}

// Steps from "idle" by the event "go" over many seeded draws.
std::map<std::string, int> CountSteps(const std::string& text, int steps)
{
    const auto parsed = Parse(text, 1);
    CSpwAnimationAutomataState state;
    state.Init(parsed->automaton);
    std::map<std::string, int> counts;
    // Seeding after the parse gives each call the same series of draws, whatever ran before it.
    Platform::SeedRandom(7);
    for (int i = 0; i < steps; ++i) {
        // A step changes the state, so each round goes back to idle first. A step that finds no
        // state is counted under the empty name.
        state.SetState("idle");
        state.SetEvent("go");
        state.Step();
        ++counts[state.GetStateName()];
    }
    return counts;
}

TEST(SpwAnimationAutomataTest, SeededStepsFollowTheChances)
{
    const std::string states = "walk 1 { } run 1 { } rest 1 { }\n";
    // A chance of 30 gives about 300 of 1000 steps to walk, and run with its chance of 100 takes
    // the others.
    auto counts = CountSteps("idle 1 default { go \"walk 30\" go \"run 100\" }\n" + states, 1000);
    EXPECT_NEAR(counts["walk"], 300, 50);
    EXPECT_EQ(counts["walk"] + counts["run"], 1000);

    // Targets are rolled one after another, each with its own draw: 70 % pass walk by and half of
    // those pass run by, so 0.7 x 0.5 x 1000 = 350 fall through to the default target. Adding up
    // the chances would leave 200.
    counts = CountSteps("idle 1 default { go \"walk 30\" go \"run 50\" default rest }\n" + states, 1000);
    EXPECT_NEAR(counts["rest"], 350, 50);
    EXPECT_EQ(counts["walk"] + counts["run"] + counts["rest"], 1000);

    counts = CountSteps("idle 1 default { go \"walk 0\" }\n" + states, 10);
    EXPECT_EQ(counts["walk"], 10);  // a single target ignores its chance

    counts = CountSteps("idle 1 default { go \"walk 100\" go \"run 100\" }\n" + states, 100);
    EXPECT_EQ(counts["walk"], 100);  // no roll reaches 100

    // The target names no state, so the three steps end without one.
    counts = CountSteps("idle 1 default { go nowhere }\n" + states, 3);
    EXPECT_EQ(counts[""], 3);
}

TEST(SpwAnimationAutomataTest, StateWithoutTargetStaysNoneUntilSetState)
{
    const auto parsed = Parse("idle 1 default { go walk }\nwalk 2 { }\n", 1);
    CSpwAnimationAutomataState state;
    state.Init(parsed->automaton);
    EXPECT_EQ(state.GetStateName(), "idle");
    state.SetEvent("go");
    EXPECT_TRUE(state.Step());
    EXPECT_EQ(state.GetStateName(), "walk");
    // The state walk has no transitions, so this step fails and also clears the current state.
    // Later steps keep failing, and an unknown name does not help; SetState with a known one does.
    EXPECT_FALSE(state.Step());
    EXPECT_FALSE(state.HasState());
    EXPECT_FALSE(state.Step());
    state.SetState("nothing");
    EXPECT_FALSE(state.HasState());
    state.SetState("idle");
    EXPECT_EQ(state.GetStateName(), "idle");
}

}  // namespace
