// The script functions of 3D characters and of the current fixed 3D view.
#include "framework/ByteReader.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "items/Item.h"
#include "items/ItemScene.h"
#include "script/ScriptApi.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A view's model: a 40 x 40 floor "#Ground" at y = 0 and a box "Chest" of
// kind "chest" at (12, 0, 2).
CSceneDatabase ViewModel()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    // The mesh and the node that carries it share the key "#Ground". GiveGround later looks the
    // mesh up under this key, so renaming only one of them breaks the walking test.
    db.meshes["#Ground"] = BuildGridMesh("#Ground", 4, 4);
    db.hierarchy["#Ground"] = BuildNode("#Ground", "", {}, "#Ground");
    // The chest is a node without a mesh. That is enough for the tests that ask for its existence,
    // its place and its kind.
    db.hierarchy["Chest"] = BuildNode("Chest", "", {12, 0, 2});
    // GetUserInfo3D('Chest') answers this kind name, so the view test expects "chest" and not the
    // node's name "Chest".
    db.hierarchy["Chest"].kindName = "chest";
    return db;
}

// The scene that hands a character its view.
class CViewScene : public CItemScene {
public:
    explicit CViewScene(CFixedView3DItem& view) : m_view(view) {}
    int32_t GetScriptId() const override { return -1; }
    int32_t GetType() const override { return k3D; }
    // This is how a created character gets its view: after Creater has run with this scene, the
    // hero's GetView is the item returned here.
    CSceneItem* GetBackgroundItem() const override { return &m_view; }
    void SetBackgroundItem(CSceneItem*) override {}
    // Hands the carried item out once and ignores the name asked for. The exchange leaves null
    // behind, so a second request gets nothing.
    CItem* TakeCarriedItem(const std::string&) override { return std::exchange(carried, nullptr); }
    // Builds a character's record by writing its bytes and reading them back through the real
    // loader, so the test needs no hand-made block. The caller owns the result and must keep it
    // alive while Creater uses the raw pointer. The check inside is an EXPECT because a fatal
    // ASSERT can't be used in a function that returns a value.
    static std::unique_ptr<ItemBlock> Record(const std::string& name)
    {
        const std::vector<uint8_t> data = CItemRecordWriter::CharacterData({name, name + ".db", "", {}});
        CByteReader in(data);
        std::unique_ptr<ItemBlock> block;
        EXPECT_TRUE(C3DItem::Loader(in, block));
        return block;
    }

    // Not owned. It must be set before Creater runs; Creater then answers this existing item.
    CItem* carried = nullptr;

private:
    CFixedView3DItem& m_view;
};

// Gives each test a small world: a hero with an automaton, a plain item called Lamp, a loaded view
// that is not yet connected to anything, and a script manager that finds items through the fake
// core. A test adds the ground, the scene or the core's view itself when it needs them, so the
// behaviour without them can be checked first.
class Script3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display is static and shared by the whole test program, so states left by an earlier
        // test are reset before this test's device is attached.
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 64, 64);
        m_files.Add("Hero.db", BuildChainCharacter(2).SaveToBytes());
        m_files.Add("Idle.db", BuildChainAnimation(2, 30, 0.0f, 0.3f).SaveToBytes());
        m_files.Add("Walk.db", BuildChainAnimation(2, 20, 10.0f, -0.2f).SaveToBytes());
        // Create below is given only "Hero.db", so this state file keeps the same base name. Idle
        // can go to Walk on "walk", while Walk has nothing but its default way back to Idle.
        // Neither state carries the "break" flag, which the guard test adds for its own character.
        m_files.Add("Hero.aut", WriteStateFile({{"Idle", "Idle.db", {}, {{"default", "Idle"}, {"walk", "Walk"}}},
                                                {"Walk", "Walk.db", {}, {{"default", "Idle"}}}}));
        m_files.Add("View.db", ViewModel().SaveToBytes());
        ASSERT_TRUE(m_hero.Create("Hero", "Hero.db", &m_files));
        // Loads the model only. The view has no walkable ground until GiveGround is called, and
        // scripts don't see the view until a test puts it in the core's view3D.
        m_view.scene.Load("View.db", &m_files);
        // The core's table maps script names to raw pointers and owns nothing. A test that enters
        // a local item has to erase it again before that item goes out of scope.
        m_core.items["Hero"] = &m_hero;
        m_core.items["Lamp"] = &m_lamp;
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
    }
    // The device is a member and dies with the fixture, so the static display must let go of it
    // first.
    void TearDown() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    // Runs the text; answers the global r, with the log cleared first.
    std::string Run(const std::string& text)
    {
        m_fixture.ClearLog();
        // Clearing r means that code which assigns nothing answers "nil", not the result of the
        // previous run. The expected "nil" of functions without a result rests on this.
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }
    // The three components of a vector result, "x y z".
    std::string RunVector(const std::string& expression)
    {
        // The components are joined by Lua itself, so whole numbers appear without a decimal
        // point: (3, -1, 4) reads "3 -1 4". The expression must yield a single vector, which stays
        // local to this chunk.
        return Run("local v = " + expression + " r = v.x .. ' ' .. v.y .. ' ' .. v.z");
    }
    // Gives the item the view with a walkable ground built from its floor.
    void GiveGround()
    {
        const DbMeshRecord& floor = m_view.scene.database.meshes.at("#Ground");
        // The key is the ground name that scripts pass to GotoPosition3D. A name not entered here,
        // such as '#Nowhere', yields an empty path.
        ASSERT_TRUE(m_view.grounds["#Ground"].SetGround(floor.positions, floor.indices));
    }

    CRecordingDevice m_device;
    CMemoryLoader m_files;
    // A scene the hero is placed in outlives it: the hero's release asks it
    // for its sounds.
    std::optional<CViewScene> m_viewScene;
    C3DItem m_hero;
    CItem m_lamp{"Lamp"};
    CFixedView3DItem m_view;
    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
};

}  // namespace

TEST_F(Script3DTest, UnknownNamesAndOtherItemsLogOnceAndAnswerNeutrally)
{
    struct Case {
        const char* call;  // %s: the item's name
        const char* line;  // %s: the item's name
        const char* answer;
    };
    // The name inside a log line is not always the script's name for the function: SetPosition3D
    // logs Set3DPosition, PlayAnim3D logs PlayAnim3DItem. The first two getters also leave out
    // "l'item". Scripts get usable neutral values: a zero vector, the identity rotation "0001", 0
    // or an empty text.
    const Case kCases[] = {
        {"local v = GetPosition3D('%s') r = v.x .. v.y .. v.z", "Erreur ( CScriptFunction \\ GetPosition3D ) : %s est introuvable", "000"},
        {"local q = GetRotation3D('%s') r = q.x .. q.y .. q.z .. q.w", "Erreur ( CScriptFunction \\ GetRotation3D ) : %s est introuvable", "0001"},
        {"SetPosition3D('%s', Vector3D:new(1, 2, 3))", "Erreur ( CScriptFunction \\ Set3DPosition ) : l'item %s est introuvable", "nil"},
        {"SetRotation3D('%s', Quaternion3D:new())", "Erreur ( CScriptFunction \\ SetRotation3D ) : l'item %s est introuvable", "nil"},
        {"SetOrientation3D('%s', Vector3D:new(1, 0, 0))", "Erreur ( CScriptFunction \\ SetOrientation3D ) : l'item %s est introuvable", "nil"},
        {"SetOrientation3D('%s', Quaternion3D:new())", "Erreur ( CScriptFunction \\ SetOrientation3D ) : l'item %s est introuvable", "nil"},
        {"r = GetAngle3D('%s', Vector3D:new(1, 0, 0))", "Erreur ( CScriptFunction \\ GetAngle3D ) : l'item %s est introuvable", "0"},
        {"GotoPosition3D('%s', Vector3D:new(), '#Ground', 'walk', 'x')", "Erreur ( CScriptFunction \\ GotoPosition3D ) : l'item %s est introuvable", "nil"},
        {"GotoPosition3D('%s', Vector3D:new(), Quaternion3D:new(), '#Ground', 'walk', 'x')", "Erreur ( CScriptFunction \\ GotoPosition3D ) : l'item %s est introuvable", "nil"},
        {"PlayAnim3D('%s', 'Walk', 1)", "Erreur ( CScriptFunction \\ PlayAnim3DItem ) : l'item %s est introuvable", "nil"},
        {"AddAnim3D('%s', 'Walk', 3)", "Erreur ( CScriptFunction \\ AddAnim3D ) : l'item %s est introuvable", "nil"},
        {"SetAnimEvent3D('%s', 'walk')", "Erreur ( CScriptFunction \\ PlayEvent3DItem ) : l'item %s est introuvable", "nil"},
        {"StopAnim3D('%s')", "Erreur ( CScriptFunction \\ StopAnim3DItem ) : l'item %s est introuvable", "nil"},
        {"PauseAnim3D('%s', 1)", "Erreur ( CScriptFunction \\ PauseAnim3DItem ) : l'item %s est introuvable", "nil"},
        {"SetAnimSpeed3D('%s', 10)", "Erreur ( CScriptFunction \\ SetAnim3DItemSpeed ) : l'item %s est introuvable", "nil"},
        {"r = GetAnimSpeed3D('%s')", "Erreur ( CScriptFunction \\ GetAnimSpeed3D ) : l'item %s est introuvable", "0"},
        {"r = GetAnim3D('%s')", "Erreur ( CScriptFunction \\ GetAnim3D ) : l'item %s est introuvable", ""},
        {"SetAnimBehavior3D('%s', 'walk')", "Erreur ( CScriptFunction \\ SetAnimBahavior3D ) : l'item %s est introuvable", "nil"},
        {"r = GetAnimBehavior3D('%s')", "Erreur ( CScriptFunction \\ GetAnimBehavior3D ) : l'item %s est introuvable", ""},
        {"ClearPath3D('%s')", "Erreur ( CScriptFunction \\ ClearPath3D ) : l'item %s est introuvable", "nil"},
        {"r = ComputePathNextPosition3D('%s', 2) or 'nil'", "Erreur ( CScriptFunction \\ ComputeNextPathPosition3D ) : l'item %s est introuvable", "nil"},
        {"local v = GetPathNextPosition3D('%s') r = v.x .. v.y .. v.z", "Erreur ( CScriptFunction \\ NextPathPosition3D ) : l'item %s est introuvable", "000"},
        {"local v = GetPathEndPosition3D('%s') r = v.x .. v.y .. v.z", "Erreur ( CScriptFunction \\ GetPathEndPosition3D ) : l'item %s est introuvable", "000"},
        {"SteerTowardsPosition3D('%s', Vector3D:new(1, 0, 0), 0.5)", "Erreur ( CScriptFunction \\ SteerTowardsPosition3D ) : l'item %s est introuvable", "nil"},
        {"r = FinalizeInterpolation3D('%s', 0.5, 0.5) or 'nil'", "Erreur ( CScriptFunction \\ FinalizeInterpolation3D ) : l'item %s est introuvable", "nil"},
    };
    const auto fill = [](const char* pattern, const char* name) {
        std::string text = pattern;
        // Searches from the start after each replacement and stops when no placeholder is left. It
        // ends because the names filled in contain no "%s" themselves.
        for (size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, name);
        return text;
    };
    // Nobody is in no table, while Lamp exists but is not a 3D character. Both must give the same
    // answer and the same line.
    for (const char* name : {"Nobody", "Lamp"}) {
        for (const Case& c : kCases) {
            const std::string call = fill(c.call, name);
            EXPECT_EQ(Run(call), c.answer) << call;
            // Compares the whole log, so a second line or a repeated message fails as well as a
            // wrong one.
            EXPECT_EQ(m_fixture.Log(), fill(c.line, name) + "\n") << call;
        }
    }
}

TEST_F(Script3DTest, ItemFunctionsReachTheCharacter)
{
    EXPECT_EQ(Run("SetPosition3D('Hero', Vector3D:new(3, -1, 4))"), "nil");
    EXPECT_EQ(RunVector("GetPosition3D('Hero')"), "3 -1 4");
    // Setting the position moves the target along with it; otherwise the hero would still have
    // somewhere else to go.
    EXPECT_EQ(m_hero.GetPositionTarget(), C3DVector(3, -1, 4));
    // The vector form first: a direction; the quaternion form: its image of up.
    Run("SetOrientation3D('Hero', Vector3D:new(1, 5, 0))");
    // The height of the direction is dropped. With it, (1, 5, 0) would normalize to an x of about
    // 0.196; without it, the turned z axis points fully along x.
    EXPECT_NEAR(m_hero.GetRotation().Rotate({0, 0, 1}).x, 1.0f, 1e-5f);
    Run("SetRotation3D('Hero', Quaternion3D:new())");
    EXPECT_EQ(Run("local q = GetRotation3D('Hero') r = q.w"), "1");
    // The hero stands at (3, -1, 4) with the identity rotation, so the point lies at an offset of
    // (0, 0, -10). The comparison is on text, which keeps the sign of the negative zero.
    EXPECT_EQ(Run("r = GetAngle3D('Hero', Vector3D:new(3, -1, -6))"), "-0");  // straight ahead

    EXPECT_EQ(Run("PlayAnim3D('Hero', 'Walk', 7) r = GetAnim3D('Hero')"), "Walk");
    EXPECT_EQ(Run("SetAnimSpeed3D('Hero', 12.5) r = GetAnimSpeed3D('Hero')"), "12.5");
    EXPECT_EQ(Run("SetAnimBehavior3D('Hero', 'wander') r = GetAnimBehavior3D('Hero')"), "wander");
    Run("SetAnimEvent3D('Hero', 'stop')");
    // Read before any Update, so this is the event still waiting and not a change of state.
    EXPECT_EQ(m_hero.GetPendingEvent(), "stop");
    // Pausing: true lets the animation run, nil or 0 freeze it.
    struct Pause {
        const char* flag;
        bool playing;
    };
    m_hero.StopAnimation();
    // The flags alternate so that each one has to change what the one before it set. Lua itself
    // counts 0 as true, but this function takes it as false.
    for (const Pause& p : {Pause{"1", true}, Pause{"nil", false}, Pause{"1", true}, Pause{"0", false}}) {
        Run(std::string("PauseAnim3D('Hero', ") + p.flag + ")");
        EXPECT_EQ(m_hero.IsPlaying(), p.playing) << p.flag;
    }
    // A speed of 0 stops the automaton's time.
    Run("PlayAnim3D('Hero', 'Idle', 0) SetAnimSpeed3D('Hero', 0)");
    // The first update gives the automaton a starting time and the second comes 5000 later. Only
    // the pair makes time pass, which the speed of 0 must then cancel.
    m_hero.Update(0);
    m_hero.Update(5000);
    EXPECT_EQ(m_hero.GetAutomatonState().GetTime(), 0.0f);
    EXPECT_EQ(m_fixture.Log(), "");
}

// With the animation speed at 0 no state ends: an event waits for an end
// that never comes, but a "break" state leaves at once on a new event.
TEST_F(Script3DTest, AtSpeedZeroOnlyBreakStatesChangeOnAnEvent)
{
    m_files.Add("Guard.db", BuildChainCharacter(2).SaveToBytes());
    m_files.Add("Guard.aut", WriteStateFile({{"Idle", "Idle.db", {}, {{"default", "Idle"}, {"walk", "Walk"}}},
                                             {"Walk", "Walk.db", {"break"}, {{"default", "Idle"}, {"stop", "Idle"}}}}));
    C3DItem guard;
    ASSERT_TRUE(guard.Create("Guard", "Guard.db", &m_files));
    // The core keeps a pointer to a local here, so the entry is erased at the end of the test.
    m_core.items["Guard"] = &guard;
    struct Case {
        const char* state;
        const char* event;  // nil: none
        const char* after;
    };
    // Idle has no "break" flag, so even its known event 'walk' leaves it in place. Walk has the
    // flag and a way for 'stop', so it goes to Idle, but it stays when there is no event or the
    // name is not among its ways.
    const Case kCases[] = {
        {"Idle", "'walk'", "Idle"},
        {"Idle", "nil", "Idle"},
        {"Walk", "'stop'", "Idle"},
        {"Walk", "nil", "Walk"},
        {"Walk", "'unknown'", "Walk"},  // an unknown name is no new event
    };
    // The time runs on through all cases and is not restarted, so a guard that has already been
    // updated never sees the clock go back.
    int32_t now = 0;
    for (const Case& c : kCases) {
        Run(std::string("PlayAnim3D('Guard', '") + c.state + "', 0) SetAnimSpeed3D('Guard', 0)");
        guard.Update(now += 1000);
        if (std::string(c.event) != "nil")
            Run(std::string("SetAnimEvent3D('Guard', ") + c.event + ")");
        // Three long updates give a state every chance to end. One that still holds afterwards is
        // held by the speed and not by too short a wait.
        for (int update = 0; update < 3; ++update)
            guard.Update(now += 5000);
        EXPECT_EQ(Run("r = GetAnim3D('Guard')"), c.after) << c.state << " " << c.event;
        EXPECT_EQ(guard.GetAutomatonState().GetTime(), 0.0f) << c.state << " " << c.event;
    }
    EXPECT_EQ(m_fixture.Log(), "");
    m_core.items.erase("Guard");
}

TEST_F(Script3DTest, AWalkFollowsTheGroundAndEndsWithTheFinalApproach)
{
    // Without a view there is no ground: an empty path, the words still set.
    Run("GotoPosition3D('Hero', Vector3D:new(30, 0, 30), '#Ground', 'walk', 'arrived')");
    // The request doesn't fail as a whole without a ground: the behaviour is stored although no
    // path could be made.
    EXPECT_TRUE(m_hero.GetPath().empty());
    EXPECT_EQ(m_hero.GetBehavior(), "walk");

    GiveGround();
    CViewScene& scene = m_viewScene.emplace(m_view);
    std::unique_ptr<ItemBlock> record = CViewScene::Record("Hero");
    // Must come before Creater, which asks the scene for the carried item and then returns the
    // hero itself instead of making a new character.
    scene.carried = &m_hero;
    ASSERT_EQ(C3DItem::Creater(record.get(), &scene), &m_hero);
    ASSERT_EQ(m_hero.GetView(), &m_view);
    m_hero.SetPosition({5, 0, 5}, false);
    Run("GotoPosition3D('Hero', Vector3D:new(35, 0, 35), '#Ground', 'walk', 'arrived')");
    ASSERT_FALSE(m_hero.GetPath().empty());
    // The form without a quaternion leaves no final turn waiting; the form with one, used further
    // down, does.
    EXPECT_FALSE(m_hero.IsRotationTargetPending());
    EXPECT_EQ(RunVector("GetPathEndPosition3D('Hero')"), "35 0 35");
    // The script's frame loop: next point, turn, move; then the approach.
    EXPECT_EQ(Run("local n = 0\n"
                  "while not ComputePathNextPosition3D('Hero', 2) and n < 100 do\n"
                  "  local p = GetPathNextPosition3D('Hero')\n"
                  "  SteerTowardsPosition3D('Hero', p, 1)\n"
                  "  SetPosition3D('Hero', p)\n"
                  "  n = n + 1\n"
                  "end\n"
                  "r = FinalizeInterpolation3D('Hero', 0.5, 0.5) and n > 10 and 'arrived'"),
              "arrived");
    // The straight way from (5, 0, 5) to (35, 0, 35) is about 42.4 long, so ending within 2.5
    // shows that the hero really crossed the floor. The loop's limit of 100 rounds keeps a path
    // that never finishes from hanging the test, and 'arrived' needs both more than 10 rounds and
    // a finished approach.
    EXPECT_LT((m_hero.GetPosition() - C3DVector(35, 0, 35)).Length(), 2.5f);

    // The form with a final rotation is tried first; an unknown ground gives
    // no path but keeps the words.
    Run("GotoPosition3D('Hero', Vector3D:new(5, 0, 5), Quaternion3D:new(), '#Ground', 'walk', 'turned')");
    EXPECT_TRUE(m_hero.IsRotationTargetPending());
    Run("GotoPosition3D('Hero', Vector3D:new(5, 0, 5), '#Nowhere', 'idle', 'x')");
    // The path of the previous request was not kept: a walk to an unknown ground replaces it with
    // an empty one.
    EXPECT_TRUE(m_hero.GetPath().empty());
    EXPECT_EQ(m_hero.GetBehavior(), "idle");
    Run("ClearPath3D('Hero')");
    EXPECT_TRUE(m_hero.GetPath().empty());
    // A wrong argument is a script error naming the function.
    Run("r = GetPosition3D({})");
    EXPECT_NE(m_fixture.Log().find("error in function 'GetPosition3D'."), std::string::npos) << m_fixture.Log();
}

TEST_F(Script3DTest, TheViewAnswersForItsModel)
{
    // No view: neutral answers, and scene objects are not found.
    EXPECT_EQ(RunVector("GetClic3D()"), "0 0 0");
    EXPECT_EQ(Run("r = GetUserInfo3D('Chest')"), "");
    EXPECT_EQ(Run("r = FrameExists('Chest')"), "0");
    // From here on the core offers the view, and the same calls that answered neutrally above find
    // its points and its model.
    m_core.view3D = &m_view;
    m_view.clickPoint = {1, 2, 3};
    m_view.hoverPoint = {4, 5, 6};
    EXPECT_EQ(RunVector("GetClic3D()"), "1 2 3");
    EXPECT_EQ(RunVector("GetRay3D()"), "4 5 6");
    // The bar separates the two answers: "chest" for the known object, then an empty text for the
    // unknown one.
    EXPECT_EQ(Run("r = GetUserInfo3D('Chest') .. '|' .. GetUserInfo3D('Nothing')"), "chest|");
    EXPECT_EQ(Run("r = FrameExists('Chest') .. FrameExists('Nothing')"), "10");
    // A scene object's place when no item has the name; the item first.
    EXPECT_EQ(RunVector("GetPosition3D('Chest')"), "12 0 2");
    EXPECT_EQ(m_fixture.Log(), "");
    m_hero.SetPosition({7, 0, 7}, false);
    // The hero is entered under the name of the scene object, so both could answer. The result "7
    // 0 7" and not "12 0 2" shows that the item wins.
    m_core.items["Chest"] = &m_hero;
    EXPECT_EQ(RunVector("GetPosition3D('Chest')"), "7 0 7");
}

TEST_F(Script3DTest, VectorFunctions)
{
    struct Case {
        const char* expression;
        const char* answer;
    };
    // The sign is positive when the cross product of the two vectors points against the axis: x
    // cross z is -y, so the axis +y gives 1.5708 and -y gives -1.5708. When the cross product is
    // zero the negative side is taken, hence -0.0000 and -3.1416. A vector of length 0.001 already
    // counts as having no direction and answers 0.
    const Case kCases[] = {
        {"SignedAngle(Vector3D:new(1, 0, 0), Vector3D:new(0, 0, 1), Vector3D:new(0, 1, 0))", "1.5708"},
        {"SignedAngle(Vector3D:new(1, 0, 0), Vector3D:new(0, 0, 1), Vector3D:new(0, -1, 0))", "-1.5708"},
        {"SignedAngle(Vector3D:new(0, 0, 0), Vector3D:new(0, 0, 1), Vector3D:new(0, 1, 0))", "0.0000"},
        {"SignedAngle(Vector3D:new(0.001, 0, 0), Vector3D:new(0, 0, 1), Vector3D:new(0, 1, 0))", "0.0000"},
        {"SignedAngle(Vector3D:new(2, 0, 0), Vector3D:new(5, 0, 0), Vector3D:new(0, 1, 0))", "-0.0000"},
        {"SignedAngle(Vector3D:new(1, 0, 0), Vector3D:new(-1, 0, 0), Vector3D:new(0, 1, 0))", "-3.1416"},
        {"Distance(Vector3D:new(1, 2, 3), Vector3D:new(1, 2, 3))", "0.0000"},
        {"Distance(Vector3D:new(0, 3, 0), Vector3D:new(4, 0, 0))", "5.0000"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Run(std::string("r = format('%.4f', ") + c.expression + ")"), c.answer) << c.expression;
    EXPECT_EQ(RunVector("CrossProduct(Vector3D:new(1, 0, 0), Vector3D:new(0, 1, 0))"), "0 0 1");
    EXPECT_EQ(RunVector("CrossProduct(Vector3D:new(2, 2, 2), Vector3D:new(1, 1, 1))"), "0 0 0");
    // A quarter turn about y takes +z to +x (the scripts' sine takes degrees).
    EXPECT_EQ(Run("local q = Quaternion3D:new() q.y = sin(45) q.w = cos(45)\n"
                  "local v = Transform(q, Vector3D:new(0, 0, 1))\n"
                  "r = format('%.3f %.3f %.3f', v.x, v.y, v.z)"),
              "1.000 0.000 0.000");
    // Nothing is checked beyond the call coming back without an error: the chunk reaches its
    // second statement and the log stays empty.
    EXPECT_EQ(Run("MoveCharacter('Hero', 'Door') r = 'done'"), "done");
    EXPECT_EQ(m_fixture.Log(), "");
}
