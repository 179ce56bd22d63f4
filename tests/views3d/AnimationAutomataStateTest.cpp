/*
 * Runs animation automata on a small in-memory model and checks the runner's current state,
 * leftover time, notifications and bone poses. State text and animations go into the memory
 * loader, Start loads the automaton and binds the runner to the model, and Run sets a time and
 * updates once. State changes come back through an overridden hook as "old>new" strings, while
 * poses are read from the model's own frames. Animations must be in the loader before Start, and
 * Start must come before Run, because the runner drives nothing until Init succeeds.
 */
#include "views3d/AnimationAutomataState.h"

#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "framework/RecordingDevice.h"
#include "platform/Random.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Names = std::vector<std::string>;

constexpr float kStride = 10.0f;
constexpr float kTurn = 0.5f;

// Keeps the notifications in the order they arrive. The list is not cleared by Start, so a test
// that starts twice clears it itself.
class CRecordingRunner : public CAnimationAutomataState {
public:
    Names changes;

protected:
    void OnStateChange(const std::string& oldName, const std::string& newName) override
    {
        changes.push_back(oldName + ">" + newName);
    }
};

// A turn by a about Y has y = sin(a/2) and w = cos(a/2), so doubling the atan2 gives a back. The
// result is meaningful only for rotations about that one axis.
float AngleAboutY(const CQuaternion& q) { return 2.0f * std::atan2(q.y, q.w); }

void ExpectNear(const C3DVector& a, const C3DVector& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b, const char* what)
{
    // q and -q are the same rotation, so the dot product of equal rotations may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::fabs(CQuaternion::Dot(a, b)), 1.0f, 1e-5f) << what;
}

// A two-bone character loaded as a model, and automata of its animations.
class AutomatonRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 64, 64);
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("engine.log").c_str(), true, false);
        m_loader.Add("Hero.db", BuildChainCharacter(2).SaveToBytes());
        AddAnimation("a.db", 20);
        AddAnimation("b.db", 4);
        AddAnimation("c.db", 10);
        AddAnimation("one.db", 1);
        AddAnimation("negative.db", -5);
        m_loader.Add("empty.db", CSceneDatabase().SaveToBytes());
        m_model.Load("Hero.db", &m_loader);
        // Bone() indexes this list without a check, so a model that failed to load has to stop the
        // test here.
        ASSERT_EQ(m_model.skinGroup.objects.size(), 2u);
    }
    void TearDown() override
    {
        // The log and the display are shared by the whole process. They are reset before m_folder
        // and m_device are destroyed, so that the next test starts without them.
        CreateLog("", false, false);
        SetLoggingEnabled(false);
        CDisplay::AttachDevice(nullptr, 0, 0);
    }

    void AddAnimation(const std::string& name, int32_t frames)
    {
        // Over its frames the top bone travels kStride along x and the deep bone turns by kTurn
        // about Y. Halfway, at frame 10 of 20, that is 5 and 0.25.
        m_loader.Add(name, BuildChainAnimation(2, frames, kStride, kTurn).SaveToBytes());
    }
    // Loads text in normal mode and starts the runner.
    void Start(const std::string& text)
    {
        // Adding the text under the same name lets a test start again with another automaton. A
        // failed assertion below leaves only this helper, not the test that called it.
        m_loader.Add("Hero.au2", text);
        ASSERT_TRUE(LoadAnimationAutomaton(m_automaton, "Hero.au2", &m_loader, false));
        ASSERT_TRUE(m_runner.Init(m_automaton, m_model.mainGroup, m_model.skinGroup));
    }
    void Run(float time)
    {
        // SetTime replaces the time left from the previous update instead of adding to it. A test
        // that wants to go on from the leftover calls Update directly.
        m_runner.SetTime(time);
        m_runner.Update(1.0f, 31);
    }
    // Index 0 is the top bone, the body that carries the movement; index 1 is its child, called
    // deep in these tests.
    CFrame& Bone(int i) { return m_model.skinGroup.objects[size_t(i)].frame; }
    std::string Log() const { return m_folder.Read("engine.log"); }

    CRecordingDevice m_device;
    CTemporaryFolder m_folder;
    CMemoryLoader m_loader;
    C3DScene m_model;
    CAnimationAutomaton m_automaton;
    CRecordingRunner m_runner;
};

// The seed after which the generator's next value is r.
uint32_t SeedFor(int r)
{
    // The search has no upper bound, so r must be a value the generator can return. Finding it
    // consumes the value, hence the second seeding with the same number.
    for (uint32_t seed = 0;; ++seed) {
        Platform::SeedRandom(seed);
        if (Platform::Random() == r) {
            Platform::SeedRandom(seed);
            return seed;
        }
    }
}

}  // namespace

TEST_F(AutomatonRunTest, TimeCarriesThroughStateEnds)
{
    struct Case {
        float time;
        const char* state;
        float left;
        Names changes;
    };
    // A lasts 20 frames, B 4 and C 10. At 25.5, A takes 20 and leaves 5.5, B takes 4 and leaves
    // 1.5 for C. A state is left only when the time exceeds its length, so 34 stays at the last
    // frame of C while 35 goes round to A with 1 frame left.
    const Case cases[] = {
        {5.0f, "A", 5.0f, {}},
        {20.0f, "A", 20.0f, {}},  // equal to the length: waits
        {20.5f, "B", 0.5f, {"A>B"}},
        {25.5f, "C", 1.5f, {"A>B", "B>C"}},
        {34.0f, "C", 10.0f, {"A>B", "B>C"}},
        {35.0f, "A", 1.0f, {"A>B", "B>C", "C>A"}},
    };
    for (const Case& c : cases) {
        m_runner.changes.clear();
        Start("A a.db { default B }\nB b.db { default C }\nC c.db { default A }\nend\n");
        // Entering the initial state is not a change, so Init must not notify.
        EXPECT_TRUE(m_runner.changes.empty());
        Run(c.time);
        EXPECT_EQ(m_runner.GetCurrentStateName(), c.state) << c.time;
        EXPECT_FLOAT_EQ(m_runner.GetTime(), c.left) << c.time;
        EXPECT_EQ(m_runner.changes, c.changes) << c.time;
    }
}

TEST_F(AutomatonRunTest, EventsChooseTransitionsAndFallBackToTheDefault)
{
    // Event ids follow first appearance, with 0 kept for "default": go is 1, away 2 and back 3.
    Start("A a.db { go B  away C  default A }\nB b.db { default A  back A }\nC c.db { go Nowhere }\nend\n");
    m_runner.SetEvent("go");
    Run(21.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "B");
    EXPECT_EQ(m_runner.GetEventId(), 1);  // kept across the change
    Run(5.0f);  // B has nothing for "go": its default, and the event is dropped
    EXPECT_EQ(m_runner.GetCurrentStateName(), "A");
    EXPECT_EQ(m_runner.GetEventId(), 0);
    m_runner.SetEvent("back");  // an event of another state: A takes its default
    Run(21.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "A");
    m_runner.SetEvent("away");
    Run(21.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "C");
    Run(11.0f);  // C's only target does not exist and it has no default: C again
    EXPECT_EQ(m_runner.GetCurrentStateName(), "C");
    EXPECT_EQ(m_runner.changes, (Names{"A>B", "B>A", "A>A", "A>C", "C>C"}));
    // Setting "go" first makes the 0 below mean something: an unknown name clears the pending
    // event instead of leaving it. "GO" is unknown because names are compared with case.
    for (const char* unknown : {"", "nothing", "GO"}) {
        m_runner.SetEvent("go");
        m_runner.SetEvent(unknown);
        EXPECT_EQ(m_runner.GetEventId(), 0) << unknown;
    }
}

TEST_F(AutomatonRunTest, ABreakStateLeavesEarlyOnceForEachNewEvent)
{
    Start("A a.db break { go B  halt B }\nB b.db break { go A  halt A }\nS c.db { go A }\nend\n");
    m_runner.SetEvent("go");
    // At 5 of 20 frames only the break option lets A go. Unlike a change at the end of a state, a
    // break carries no time over, so B starts at 0.
    Run(5.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "B");
    EXPECT_EQ(m_runner.GetTime(), 0.0f);
    Run(1.0f);  // the same event again: no second break
    EXPECT_EQ(m_runner.GetCurrentStateName(), "B");
    // A different event arms the break again, although B has already ignored a repeated "go".
    m_runner.SetEvent("halt");
    Run(1.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "A");
    EXPECT_EQ(m_runner.GetTime(), 0.0f);
    m_runner.SetState("S");
    // The event has to be set after SetState, which drops a pending event.
    m_runner.SetEvent("go");
    Run(5.0f);  // no break option: plays to its end
    EXPECT_EQ(m_runner.GetCurrentStateName(), "S");
    EXPECT_EQ(m_runner.changes, (Names{"A>B", "B>A", "A>S"}));
}

TEST_F(AutomatonRunTest, StatesWithoutLengthAndLongCatchUpsEnd)
{
    Start("Z empty.db { default N }\nN negative.db { default Z }\nend\n");
    // An animation without records gives length 0, and a negative frame count is kept as it is.
    // Both states must still end instead of holding the runner.
    EXPECT_EQ(m_automaton.states.at("Z").length, 0);
    EXPECT_EQ(m_automaton.states.at("N").length, -5);
    // Time 0 does not exceed length 0, so Z waits just as a normal state does at its last frame.
    Run(0.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "Z");
    // Leaving a state without a positive length discards the remaining time. The 3 frames bring Z
    // to N at time 0, and N gets its turn only in the next update, where 0 exceeds -5.
    Run(3.0f);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "N");
    EXPECT_EQ(m_runner.GetTime(), 0.0f);
    m_runner.Update(1.0f, 31);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "Z");
    EXPECT_EQ(m_runner.changes, (Names{"Z>N", "N>Z"}));

    m_runner.changes.clear();
    Start("O one.db { default O }\nend\n");
    // The limit on transitions in one update is 64 here: 300 - 64 = 236 is left, and the next
    // update brings it to 172. The rest is kept for later updates, not dropped.
    Run(300.0f);  // 10 s at 30 frames a second through 1-frame states
    EXPECT_EQ(m_runner.changes.size(), size_t(CAnimationAutomataState::kMaxTransitionsPerUpdate));
    EXPECT_EQ(m_runner.GetTime(), 236.0f);
    m_runner.Update(1.0f, 31);
    EXPECT_EQ(m_runner.GetTime(), 172.0f);
    // Subtracting a length from infinity leaves infinity, so the limit is what ends this update.
    // It adds a third full batch of changes.
    Run(std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_runner.changes.size(), 3u * CAnimationAutomataState::kMaxTransitionsPerUpdate);
}

TEST_F(AutomatonRunTest, SetStateJumpsAndNotifiesOnlyForAKnownState)
{
    Start("A a.db { go B }\nB b.db { }\nend\n");
    m_runner.SetEvent("go");
    m_runner.SetTime(7.0f);
    // An unknown name must leave the state and the time untouched and send no notification.
    m_runner.SetState("Nowhere");
    EXPECT_EQ(m_runner.GetCurrentStateName(), "A");
    EXPECT_EQ(m_runner.GetTime(), 7.0f);
    EXPECT_TRUE(m_runner.changes.empty());
    m_runner.SetState("B");
    EXPECT_EQ(m_runner.GetCurrentStateName(), "B");
    EXPECT_EQ(m_runner.GetTime(), 0.0f);
    EXPECT_EQ(m_runner.GetEventId(), 0);
    // Jumping to the state already current still counts as a change and is reported as "B>B".
    m_runner.SetState("B");
    EXPECT_EQ(m_runner.changes, (Names{"A>B", "B>B"}));
}

TEST_F(AutomatonRunTest, ASelfLoopReportsEveryRound)
{
    Start("Idle a.db { default Idle }\nend\n");
    // Each run exceeds the 20 frames by 1, which gives exactly one change a round even though the
    // name stays the same.
    for (int round = 0; round < 3; ++round)
        Run(21.0f);
    EXPECT_EQ(m_runner.changes, (Names{"Idle>Idle", "Idle>Idle", "Idle>Idle"}));
}

TEST_F(AutomatonRunTest, PickTransitionDrawsEvenlyOverTheRange)
{
    // Entries with equal keys keep their insertion order, so A is the first of the range and C the
    // last.
    const std::multimap<int32_t, std::string> range = {{1, "A"}, {1, "B"}, {1, "C"}};
    SeedFor(0);
    EXPECT_EQ(PickTransition(range.begin(), range.end())->second, "A");
    // The largest random value is the edge of the scaling: it must pick the last entry and not
    // step to the end of the range.
    SeedFor(Platform::kRandomMax);
    EXPECT_EQ(PickTransition(range.begin(), range.end())->second, "C");
    Platform::SeedRandom(1);
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i)
        ++counts[PickTransition(range.begin(), range.end())->second];
    // About 1000 draws of 3000 are expected for each name. A name never drawn would be absent from
    // the map, but then one of the other two would have at least 1500 and fail the upper bound.
    for (const auto& [name, count] : counts) {
        EXPECT_GT(count, 850) << name;
        EXPECT_LT(count, 1150) << name;
    }

    // Through the runner: "walk" chooses between Walk and Walk2.
    Start("Idle a.db { walk Walk  walk Walk2 }\nWalk b.db { default Idle }\nWalk2 c.db { default Idle }\nend\n");
    std::map<std::string, int> chosen;
    for (int i = 0; i < 200; ++i) {
        // The previous round ended in Walk or Walk2, so each round goes back to Idle first. Of the
        // 21 frames, 20 finish Idle, and the 1 left is too short to leave either target.
        m_runner.SetState("Idle");
        m_runner.SetEvent("walk");
        Run(21.0f);
        ++chosen[m_runner.GetCurrentStateName()];
    }
    EXPECT_GT(chosen["Walk"], 50);
    EXPECT_GT(chosen["Walk2"], 50);
}

TEST_F(AutomatonRunTest, PosesTopObjectsInFullAndDeepObjectsWithTheWeight)
{
    Start("A a.db { }\nR a.db relative { }\nend\n");
    // Frame 0 of A: the bones at their rest places.
    EXPECT_NEAR(Bone(0).LocalPosition().x, 0.0f, 1e-6f);
    // The arguments are time, weight and flags. Weight 0.5 turns the deep bone by 0.25, while the
    // top bone moves the full 10 regardless of the weight.
    m_runner.ApplyState(20.0f, 0.5f, 31);
    EXPECT_NEAR(Bone(0).LocalPosition().x, kStride, 1e-5f);  // top: in full
    EXPECT_NEAR(AngleAboutY(Bone(1).LocalRotation()), kTurn * 0.5f, 1e-4f);  // deep: half way
    m_runner.ApplyState(20.0f, 1.0f, 31);
    EXPECT_NEAR(AngleAboutY(Bone(1).LocalRotation()), kTurn, 1e-5f);

    // A relative state adds to the pose with flags 31; 63 forces the
    // absolute pose for the top and the deep objects.
    struct Case {
        int32_t flags;
        float x;
        float angle;
    };
    for (const Case& c : {Case{31, 2 * kStride, 2 * kTurn}, Case{63, kStride, kTurn}}) {
        m_runner.SetState("A");
        // Puts both bones back to frame 0, so that the relative state starts from a known pose in
        // each case.
        m_runner.ApplyState(0.0f, 1.0f, 31);
        m_runner.SetState("R");
        m_runner.ApplyState(20.0f, 1.0f, c.flags);
        // The second call tells adding from replacing: with flags 31 the bones end at 20 and 1.0,
        // with 63 they stay at 10 and 0.5.
        m_runner.ApplyState(20.0f, 1.0f, c.flags);
        EXPECT_NEAR(Bone(0).LocalPosition().x, c.x, 1e-4f) << c.flags;
        EXPECT_NEAR(AngleAboutY(Bone(1).LocalRotation()), c.angle, 1e-4f) << c.flags;
    }
}

TEST_F(AutomatonRunTest, ANamedPoseAddsOnTopOfTheCurrentOne)
{
    Start("A a.db { }\nTurn c.db { }\nend\n");
    // Half of A gives the base pose, x = 5 and angle 0.25. The full Turn on top brings it to 15
    // and 0.75.
    m_runner.ApplyState(10.0f, 1.0f, 31);
    // The pose is added although Turn is not declared relative, so here the flags decide. The
    // runner stays in A and keeps its own time line.
    m_runner.ApplyNamedState("Turn", 10.0f, 1.0f, 0x5F);
    EXPECT_NEAR(AngleAboutY(Bone(1).LocalRotation()), kTurn * 0.5f + kTurn, 1e-4f);
    EXPECT_NEAR(Bone(0).LocalPosition().x, kStride * 0.5f + kStride, 1e-4f);
    // 0x57 is 0x5F without bit 8, and the top bone stays at 15 while the deep bone goes on to
    // 1.25.
    m_runner.ApplyNamedState("Turn", 10.0f, 1.0f, 0x57);  // deep objects only
    EXPECT_NEAR(AngleAboutY(Bone(1).LocalRotation()), kTurn * 0.5f + 2 * kTurn, 1e-4f);
    EXPECT_NEAR(Bone(0).LocalPosition().x, kStride * 0.5f + kStride, 1e-4f);
    m_runner.ApplyNamedState("Nowhere", 10.0f, 1.0f, 0x5F);
    EXPECT_EQ(m_runner.GetCurrentStateName(), "A");
    EXPECT_TRUE(m_runner.changes.empty());
}

TEST_F(AutomatonRunTest, RebaseCarriesTheRootToWhereTheBodyWent)
{
    Start("W a.db { default W }\nend\n");
    CFrame& root = m_model.skinGroup.root;
    // Time equal to the length does not end the state, so the movement is still held by the body
    // and the root has not moved.
    Run(20.0f);
    ExpectNear(Bone(0).WorldPosition(), {kStride, 0, 0}, "body at the end of the walk");
    ExpectNear(root.WorldPosition(), {0, 0, 0}, "root before the change");
    // On the change the root takes over the 10 units walked, and the new round starts from there.
    // Half a frame of 20 adds 0.25, so the body is at 10.25; without the carry it would jump back
    // to 0.25.
    Run(20.5f);
    ExpectNear(root.WorldPosition(), {kStride, 0, 0}, "root after one walk");
    ExpectNear(Bone(0).WorldPosition(), {kStride * 1.025f, 0, 0}, "body half a frame on");
    Run(20.5f);
    ExpectNear(root.WorldPosition(), {2 * kStride, 0, 0}, "root after two walks");
    EXPECT_EQ(m_runner.GetRoot(), &root);
    EXPECT_EQ(m_runner.GetBody(), &Bone(0));
}

TEST_F(AutomatonRunTest, DetachAndReattachKeepWorldPlacements)
{
    Start("A a.db { }\nend\n");
    CFrame& root = m_model.skinGroup.root;
    CFrame* rootParent = root.Parent();
    // A root away from the origin and turned makes the checks strict: with an identity root, a
    // wrong conversion between local and world placement would go unnoticed.
    root.SetPosition(CFrame::Root(), {3, 0, 4});
    root.SetRotation(CFrame::Root(), CQuaternion::FromAxisAngle({0, 1, 0}, 0.7f));
    m_runner.ApplyState(10.0f, 1.0f, 31);
    // Taken before the detach, because these world placements are what the change of parents must
    // preserve.
    const C3DVector bodyAt = Bone(0).WorldPosition(), rootAt = root.WorldPosition(), deepAt = Bone(1).WorldPosition();
    const CQuaternion bodyTurn = Bone(0).WorldRotation(), rootTurn = root.WorldRotation();

    // Swaps the hierarchy: the body hangs from the world root and the model's root hangs from the
    // body. Local placements have to be recomputed for the world ones to stay.
    m_runner.DetachBody();
    EXPECT_EQ(Bone(0).Parent(), &CFrame::Root());
    EXPECT_EQ(root.Parent(), &Bone(0));
    ExpectNear(Bone(0).WorldPosition(), bodyAt, "detached body");
    ExpectNear(root.WorldPosition(), rootAt, "detached root");
    ExpectNear(Bone(1).WorldPosition(), deepAt, "detached deep bone");
    ExpectSameRotation(root.WorldRotation(), rootTurn, "detached root");
    m_runner.DetachBody();  // a second detach changes nothing
    EXPECT_EQ(root.Parent(), &Bone(0));

    Bone(0).Translate(CFrame::Root(), {5, 0, 0});
    ExpectNear(root.WorldPosition(), rootAt + C3DVector(5, 0, 0), "the root follows the body");
    const C3DVector movedBody = Bone(0).WorldPosition(), movedRoot = root.WorldPosition();
    // Restores the original parents but keeps the places reached while detached, so the move by 5
    // is not undone.
    m_runner.ReattachBody();
    EXPECT_EQ(root.Parent(), rootParent);
    EXPECT_EQ(Bone(0).Parent(), &root);
    ExpectNear(Bone(0).WorldPosition(), movedBody, "reattached body");
    ExpectNear(root.WorldPosition(), movedRoot, "reattached root");
    ExpectSameRotation(Bone(0).WorldRotation(), bodyTurn, "reattached body");
    m_runner.ReattachBody();  // nothing left to reattach
    EXPECT_EQ(root.Parent(), rootParent);
}

TEST_F(AutomatonRunTest, AModelWithoutObjectsGetsNoRunner)
{
    m_loader.Add("Hero.au2", "A a.db { default A }\nend\n");
    // The automaton itself loads, so the failure of Init below comes from the model having no
    // objects.
    ASSERT_TRUE(LoadAnimationAutomaton(m_automaton, "Hero.au2", &m_loader, false));
    C3DScene empty;
    empty.Load("missing.db", &m_loader);
    EXPECT_FALSE(m_runner.Init(m_automaton, empty.mainGroup, empty.skinGroup));
    EXPECT_FALSE(m_runner.IsRunning());
    EXPECT_NE(Log().find("Erreur( CAnimationAutomataState \\ Init )"), std::string::npos) << Log();
    // After a failed Init these calls must do nothing: no notification, no state name and no
    // access to frames that were never bound.
    m_runner.SetTime(50.0f);
    m_runner.Update(1.0f, 31);
    m_runner.SetState("A");
    m_runner.DetachBody();
    m_runner.ReattachBody();
    EXPECT_TRUE(m_runner.changes.empty());
    EXPECT_EQ(m_runner.GetCurrentStateName(), "");
}

TEST_F(AutomatonRunTest, AMainGroupModelIsDrivenThroughItsMainLists)
{
    // Without skeleton nodes the main group is driven.
    CSceneDatabase rigid;
    rigid.version = CSceneDatabase::kNewestVersion;
    CSceneDatabase moves;
    moves.version = CSceneDatabase::kNewestVersion;
    for (CSceneDatabase* db : {&rigid, &moves})
        db->hierarchy["Crate"] = BuildNode("Crate", "", {});
    DbAnimationRecord slide;
    slide.name = "Crate";
    slide.frameCount = 10;
    // Samples are interpolated between their frames: frame 5 of 10 lies halfway between z = 0 and
    // z = 6, which gives the 3 checked at the end.
    slide.positionSamples = {{0, {0, 0, 0}}, {10, {0, 0, 6}}};
    moves.animations["Crate"] = slide;
    m_loader.Add("Crate.db", rigid.SaveToBytes());
    m_loader.Add("slide.db", moves.SaveToBytes());
    // Strict loading needs the "end" here, since the line break after the last brace would
    // otherwise be read as one more, nameless state.
    m_loader.Add("Crate.aut", "Slide slide.db { default Slide }\nend\n");
    C3DScene crate;
    crate.Load("Crate.db", &m_loader);
    ASSERT_TRUE(LoadAnimationAutomaton(m_automaton, "Crate.aut", &m_loader, true));
    ASSERT_TRUE(m_runner.Init(m_automaton, crate.mainGroup, crate.skinGroup));
    Run(5.0f);
    ExpectNear(crate.mainGroup.objects.front().frame.WorldPosition(), {0, 0, 3}, "half way");
}
