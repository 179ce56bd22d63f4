/*
 * Drives 3D items built from in-memory files and checks what a script, a scene and a sound manager
 * notice of them. Some tests load a record from bytes into a block and let the creater turn it
 * into an item, taking over the one the scene carries; others call Create directly and then move,
 * turn, animate or steer the item. Script notices gather in one Lua string that Heard returns and
 * empties, so each check covers what happened since the reading before it.
 */
#include "tests/items/CharacterFixture.h"

#include <gtest/gtest.h>

using namespace character_test;

TEST_F(C3DItemTest, RecordsAreReadOrRefused)
{
    Character hero{"Hero", "db\\Hero.db", "", {{"Idle", Set(-1, {"breath"})}, {"Walk", Set(0, {"step"})}}};
    std::unique_ptr<ItemBlock> block;
    ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData(hero), block));
    const auto& record = dynamic_cast<const C3DItemRecord&>(*block);
    EXPECT_EQ(record.name, "Hero");
    EXPECT_EQ(record.modelFile, "db\\Hero.db");
    ASSERT_EQ(record.soundSets.size(), 2u);
    EXPECT_TRUE(record.soundSets.at("Idle")->IsOneShot());

    // Two sets under one key: the later replaces the earlier, so Idle ends with b alone. Empty
    // strings are accepted as name and model.
    Character twice{"", "", "", {{"Idle", Set(0, {"a"})}, {"Idle", Set(0, {"b"})}}};
    ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData(twice), block));
    const auto& later = dynamic_cast<const C3DItemRecord&>(*block);
    EXPECT_EQ(later.name, "");
    EXPECT_EQ(later.soundSets.at("Idle")->GetSounds(), std::set<std::string>{"b"});

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    const std::vector<uint8_t> good = CItemRecordWriter::CharacterData(hero);
    // Each case spoils one thing: the length of a string, the count of sound sets, or the end of
    // the data. Nothing follows the two bad counts, so 1000000 promises far more sets than the
    // bytes can hold.
    const Case refused[] = {
        {"a name of 70,000 bytes", CItemRecordWriter::CharacterData({std::string(70000, 'x'), "m.db", "", {}})},
        {"a count of -1", CItemRecordWriter().String("Hero").String("m.db").String("").I32(-1).Data()},
        {"a count beyond the data", CItemRecordWriter().String("Hero").String("m.db").String("").I32(1000000).Data()},
        {"cut in the strings", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"cut in a sound set", std::vector<uint8_t>(good.begin(), good.end() - 3)},
    };
    for (const Case& c : refused) {
        // Emptied before each case, since the record of an earlier load would otherwise hide
        // whether a refused load leaves the block null.
        block.reset();
        EXPECT_FALSE(LoadRecord(c.data, block)) << c.what;
        EXPECT_EQ(block, nullptr) << c.what;
    }
    EXPECT_NE(Log().find("Erreur( C3DItem \\ Loader ) : Erreur donnees item Hero invalides !"), std::string::npos);
}

TEST_F(C3DItemTest, CreationLoadsTheModelAndTheStateFileBesideIt)
{
    auto hero = Hero();
    EXPECT_TRUE(hero->HasAutomaton());
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    EXPECT_EQ(hero->GetName(), "Hero");
    EXPECT_EQ(hero->GetKind(), CItem::k3D);
    // ".au2" is asked for first.
    const auto& asked = m_files.Requests();
    // The fixture holds Hero.aut and no Hero.au2, so the automaton found above came from the
    // second name.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Hero.au2"), asked.end());

    C3DItem crate;
    // A model without a state file still makes an item, and its orientation comes from the model's
    // environment text "1 0 0".
    ASSERT_TRUE(crate.Create("Crate", "Crate.db", &m_files));
    EXPECT_FALSE(crate.HasAutomaton());
    ExpectNear(crate.GetOrientation(), {1, 0, 0});

    // A state file beside a missing or unreadable model: no automaton.
    m_files.Add("Ghost.au2", "Idle Idle.db { }\nend\n");
    const std::vector<uint8_t> bytes = BuildChainCharacter(2).SaveToBytes();
    std::string broken(bytes.begin(), bytes.end());
    // One altered byte makes the model unreadable while the file is still found, unlike Ghost.db,
    // which is not there at all.
    broken[4] = 19;
    m_files.Add("Broken.db", broken);
    m_files.Add("Broken.au2", "Idle Idle.db { }\nend\n");
    for (const char* model : {"Ghost.db", "Broken.db"}) {
        C3DItem ghost;
        // Create answers true even without a usable model, so its result does not prove that one
        // was loaded.
        EXPECT_TRUE(ghost.Create("Ghost", model, &m_files)) << model;
        EXPECT_FALSE(ghost.HasAutomaton()) << model;
        EXPECT_EQ(ghost.GetAnimationName(), "") << model;
        // No expectation follows these two calls; they have to return normally on an item with
        // neither model nor automaton.
        ghost.PlayAnimation("Idle");
        ghost.SetPosition({1, 2, 3}, true);
    }
    EXPECT_NE(Log().find("Erreur( C3DItem \\ Create ) : Broken.db"), std::string::npos) << Log();
    EXPECT_EQ(m_files.OpenStreams(), 0);
}

TEST_F(C3DItemTest, StateChangesTellTheScriptAndSwitchSoundSets)
{
    auto hero = Hero();
    Heard();
    hero->PlayAnimation("Walk");
    EXPECT_EQ(Heard(), "Hero End Idle;Hero Start Walk;");
    EXPECT_TRUE(hero->IsPlaying());

    // Sound sets: a self-loop keeps its set; a single-play set restarts its
    // delay on every entry.
    CCharacterScene scene;
    scene.scriptId = m_scriptId;
    TestSupport::CSoundFrontEnd world({"step.wav", "hum.wav"});
    CSoundManagerEx& sounds = world.Sounds();
    scene.sounds = &sounds;
    Character record{"Hero", "Hero.db", "", {{"Idle", Set(0, {"hum.wav"})}, {"Walk", Set(-1, {"step.wav"})}}};
    std::unique_ptr<ItemBlock> block;
    ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData(record), block));
    // The map gets a bare pointer; the creater takes it out again and the unique_ptr below becomes
    // the owner.
    scene.carried["Hero"] = hero.release();
    std::unique_ptr<C3DItem> taken(dynamic_cast<C3DItem*>(C3DItem::Creater(block.get(), &scene)));
    ASSERT_NE(taken, nullptr);
    auto& sets = dynamic_cast<C3DItemRecord&>(*block).soundSets;
    // The hero was taken over in state Walk, so that set is current at once. It is the record's
    // own set and not a copy, which lets the test update the sets through the block.
    EXPECT_EQ(taken->GetCurrentSoundSet(), sets.at("Walk").get());
    sets.at("Walk")->Update(sounds, {}, 0);
    EXPECT_TRUE(sounds.IsSndPlaying("step.wav"));
    sounds.StopSound("step.wav");
    // A set reads -2 from entry until it starts. The update above started this one, and going from
    // Walk to Walk brings -2 back, so its single sound can play again.
    EXPECT_NE(sets.at("Walk")->GetLastStart(), -2);
    taken->PlayAnimation("Walk");
    EXPECT_EQ(sets.at("Walk")->GetLastStart(), -2);
    taken->PlayAnimation("Idle");
    sets.at("Idle")->Update(sounds, {}, 0);
    EXPECT_TRUE(sounds.IsSndPlaying("hum.wav"));
    taken->PlayAnimation("Idle");
    EXPECT_TRUE(sounds.IsSndPlaying("hum.wav"));
    EXPECT_EQ(taken->GetCurrentSoundSet(), sets.at("Idle").get());
    // Three calls since the last reading give three pairs, End before Start, self-loops included.
    // The takeover adds no notice of its own.
    EXPECT_EQ(Heard(), "Hero End Walk;Hero Start Walk;Hero End Walk;Hero Start Idle;Hero End Idle;Hero Start Idle;");

    // Released in the decor's manager; not at all once the manager is gone.
    taken->Release();
    EXPECT_FALSE(sounds.IsSndPlaying("hum.wav"));
    // From here the scene answers null for the manager, and destroying the item has to get by with
    // that.
    scene.sounds = nullptr;
    taken.reset();
}

TEST_F(C3DItemTest, AnUnansweredNoticeGoesToTheDefaultHandler)
{
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    // This handler replaces the hall's: it answers 1 for Walk alone and notes nothing itself.
    // Going from Idle to Walk therefore leaves End Idle to the default handler, while Start Walk
    // is answered and leaves no trace.
    ASSERT_EQ(luaL_dostring(L, "function DefaultAnim3DNotify(item, event, state)\n"
                               "  heard = heard .. 'default ' .. item .. ' ' .. event .. ' ' .. state .. ';'\n"
                               "end\n"
                               "function HALL.Anim3DNotify(item, event, state) if state == 'Walk' then return 1 end end\n"),
              0);
    auto hero = Hero();
    Heard();
    hero->PlayAnimation("Walk");
    EXPECT_EQ(Heard(), "default Hero End Idle;");
    // Without a script nobody answers first, so both notices reach the default handler, even End
    // Walk, which the hall would have answered.
    hero->SetScriptId(-1);
    hero->PlayAnimation("Idle");
    EXPECT_EQ(Heard(), "default Hero End Walk;default Hero Start Idle;");
}

TEST_F(C3DItemTest, StoppingTellsTheEndOnlyWithAScript)
{
    auto hero = Hero();
    Heard();
    hero->SetEvent("walk");
    EXPECT_EQ(hero->GetPendingEvent(), "walk");
    hero->StopAnimation();
    EXPECT_FALSE(hero->IsPlaying());
    hero->StopAnimation();  // not playing: nothing
    hero->SetBehavior("wander");
    EXPECT_EQ(hero->GetPendingEvent(), "");
    hero->SetScriptId(-1);
    hero->StopAnimation();
    // Three calls to stop, one notice: the second found nothing playing and the third came after
    // the script id was set to -1.
    EXPECT_EQ(Heard(), "Hero End Idle;");
    hero->PlayAnimation("Nowhere");  // unknown state: nothing changes
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    EXPECT_EQ(Heard(), "");
}

// Puts the hero in the middle of a walk with a path, hands it to a new scene and compares. The
// same object must come back with its model, state and state time, while path, targets and last
// update time are cleared.
TEST_F(C3DItemTest, TakeOverKeepsModelAndStateAndClearsMotion)
{
    CCharacterScene first;
    first.scriptId = m_scriptId;
    Character record{"Hero", "Hero.db", "", {}};
    std::unique_ptr<ItemBlock> block;
    ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData(record), block));
    // No core file manager here: the creater's own Create reads nothing,
    // so the item is made in the test and carried.
    auto hero = Hero();
    hero->PlayAnimation("Walk");
    hero->GetAutomatonState().SetTime(7.5f);
    CNavPath path;
    path.points = {{0, 0, 0}, {10, 0, 0}};
    hero->SetPath(path, CQuaternion());
    // Gives the item a last update time, so that the -1 read after the takeover shows a reset.
    hero->Update(1000);
    const C3DScene* model = &hero->GetModel();
    C3DItem* raw = hero.get();
    first.carried["Hero"] = hero.release();
    std::unique_ptr<CItem> taken(C3DItem::Creater(block.get(), &first));
    ASSERT_EQ(taken.get(), raw);
    EXPECT_EQ(&raw->GetModel(), model);
    EXPECT_EQ(raw->GetAnimationName(), "Walk");
    EXPECT_EQ(raw->GetAutomatonState().GetTime(), 7.5f);
    EXPECT_TRUE(raw->GetPath().empty());
    EXPECT_FALSE(raw->IsPositionTargetPending());
    EXPECT_FALSE(raw->IsRotationTargetPending());
    EXPECT_EQ(raw->GetLastUpdateTime(), -1);
    EXPECT_EQ(raw->GetScene(), &first);
    EXPECT_EQ(raw->GetView(), nullptr);  // the record came before any view
    // With -1 as the last time the first update measures 0; had 1000 been kept, it would have
    // measured 4000.
    raw->Update(5000);
    EXPECT_EQ(raw->GetElapsedTime(), 0);

    // A scene whose view came first gives its view to the item.
    CFixedView3DItem view;
    CCharacterScene second;
    second.background = &view;
    ReleaseToCarry(second, taken);
    std::unique_ptr<CItem> again(C3DItem::Creater(block.get(), &second));
    ASSERT_EQ(again.get(), raw);
    EXPECT_EQ(raw->GetView(), &view);
}

TEST_F(C3DItemTest, PositionAndRotationRoundTripWithAndWithoutAutomaton)
{
    auto hero = Hero();
    C3DItem crate;
    ASSERT_TRUE(crate.Create("Crate", "Crate.db", &m_files));
    const CQuaternion turn = CQuaternion::FromAxisAngle({0, 1, 0}, 0.8f);
    for (C3DItem* item : {hero.get(), &crate}) {
        item->SetPosition({3, -1, 4}, false);
        ExpectNear(item->GetPosition(), {3, -1, 4});
        item->SetRotation(turn);
        const CQuaternion back = item->GetRotation();
        // A quaternion and its negative are the same turn, so the dot product may be 1 or -1 and
        // its size is compared.
        EXPECT_NEAR(std::fabs(CQuaternion::Dot(back, turn)), 1.0f, 1e-5f) << item->GetName();
        const CFrame frame = item->GetFrame();
        ExpectNear(frame.WorldPosition(), item->GetPosition());
        EXPECT_EQ(frame.Parent(), &CFrame::Root());
        // Facing: a vertical direction changes nothing.
        item->SetOrientation(C3DVector(0, 5, 0));
        EXPECT_NEAR(std::fabs(CQuaternion::Dot(item->GetRotation(), turn)), 1.0f, 1e-5f) << item->GetName();
        // The height of the direction is dropped: (1, 3, 0) counts as (1, 0, 0), and the item's +z
        // ends there.
        item->SetOrientation(C3DVector(1, 3, 0));
        ExpectNear(item->GetRotation().Rotate({0, 0, 1}), {1, 0, 0});
    }
    // The whole model follows the body.
    hero->SetPosition({20, 0, 0}, true);
    // The root must lie where the item says it is. Passing true above has also carried the
    // position target along.
    ExpectNear(hero->GetModel().skinGroup.root.WorldPosition() - hero->GetPosition(), {0, 0, 0}, 1e-3f);
    ExpectNear(hero->GetPositionTarget(), {20, 0, 0});
}

TEST_F(C3DItemTest, MovesCarryTheModelAsIfTheBodyHeldTheRoot)
{
    // One hero moved by the item, one by hand: the body under the world
    // root, the root under the body, and back.
    auto moved = Hero();
    auto byHand = Hero();
    for (C3DItem* item : {moved.get(), byHand.get()}) {
        item->PlayAnimation("Walk");
        item->GetAutomatonState().ApplyState(12.0f, 1.0f, 31);  // a body away from the root
    }
    const C3DVector place(7, -2, 5);
    const CQuaternion turn = CQuaternion::FromAxisAngle(C3DVector(0.3f, 1, 0).Normalized(), 1.1f);
    moved->SetPosition(place, false);
    moved->SetRotation(turn);
    C3DItemAnimationAutomataState& runner = byHand->GetAutomatonState();
    // Detaching hangs the root from the body, so that placing the body carries the whole model;
    // reattaching restores the usual order.
    runner.DetachBody();
    runner.GetBody()->SetPosition(CFrame::Root(), place);
    runner.ReattachBody();
    // The root's rotation and its conjugate cancel, leaving turn * body-in-root. Since the root
    // keeps that offset to the body, giving the body this rotation leaves the root with turn as
    // its world rotation.
    const CQuaternion bodyTurn = runner.GetRoot()->WorldRotation() *
                                 (runner.GetRoot()->WorldRotation().Conjugate() * turn) *
                                 runner.GetBodyInRootRotation();
    runner.DetachBody();
    runner.GetBody()->SetRotation(CFrame::Root(), bodyTurn);
    runner.ReattachBody();
    const auto& a = moved->GetModel().skinGroup;
    const auto& b = byHand->GetModel().skinGroup;
    ExpectNear(a.root.WorldPosition(), b.root.WorldPosition(), 1e-4f);
    EXPECT_NEAR(std::fabs(CQuaternion::Dot(a.root.WorldRotation(), b.root.WorldRotation())), 1.0f, 1e-5f);
    for (size_t i = 0; i < a.objects.size(); ++i)
        ExpectNear(a.objects[i].frame.WorldPosition(), b.objects[i].frame.WorldPosition(), 1e-4f);
    ExpectNear(moved->GetPosition(), place, 1e-4f);
}

TEST_F(C3DItemTest, SteeringAndAngles)
{
    C3DItem crate;
    ASSERT_TRUE(crate.Create("Crate", "Crate.db", &m_files));
    crate.SetPosition({0, 0, 0}, false);
    crate.SetOrientation(C3DVector(0, 0, 1));
    struct Case {
        C3DVector point;
        float angle;
    };
    // The angle lies between the item's +z and the line from the point to the item. With the item
    // at the origin and +z along (0, 0, 1), the point (0, 0, -10) gives (0, 0, 10) and so 0, while
    // (0, 0, 10) gives half a turn, reported as -pi.
    const Case cases[] = {
        {{0.003f, 0, 0.004f}, 0.0f},  // 0.005 away
        {{0, 0, -10}, 0.0f},  // +z along the item minus the point
        {{0, 0, 10}, -kPi},  // opposite
    };
    for (const Case& c : cases)
        EXPECT_NEAR(crate.GetAngleTo(c.point), c.angle, 1e-4f);
    EXPECT_NEAR(std::fabs(crate.GetAngleTo({10, 0, 0})), kPi / 2, 1e-4f);
    // Steering turns -z towards the point, and the angle to it goes to 0.
    crate.SteerTowards({10, 0, 0}, 1.0f);
    ExpectNear(crate.GetRotation().Rotate({0, 0, -1}), {1, 0, 0});
    EXPECT_NEAR(crate.GetAngleTo({10, 0, 0}), 0.0f, 1e-3f);
    crate.SteerTowards({0.001f, 0, 0}, 1.0f);  // too near: nothing
    ExpectNear(crate.GetRotation().Rotate({0, 0, -1}), {1, 0, 0});
}

// The hero stands 3 from its goal and each call with 0.5 halves what is left: 3, 1.5, 0.75. The
// third call leaves it at 0.75, answers true and drops the target, so arriving means near enough,
// not exactly there.
TEST_F(C3DItemTest, TheFinalApproachHalvesTheDistanceThenNotifies)
{
    auto hero = Hero();
    Heard();
    hero->SetPosition({0, 0, 0}, false);
    CNavPath path;
    path.points = {{0, 0, 0}, {3, 0, 0}};
    path.goalOffGround = 1;
    hero->SetPath(path);
    EXPECT_TRUE(hero->IsPositionTargetPending());
    hero->SetPath(CNavPath{});  // empty: the pending target stays
    EXPECT_TRUE(hero->IsPositionTargetPending());
    ExpectNear(hero->GetPositionTarget(), {3, 0, 0});
    EXPECT_EQ(hero->GetPathEndPosition(), C3DVector());
    hero->SetInterpolationArgument("door");
    const float expected[] = {1.5f, 0.75f};
    for (float away : expected) {
        EXPECT_FALSE(hero->FinalizeInterpolation(0.5f, 0.5f));
        EXPECT_NEAR(3.0f - hero->GetPosition().x, away, 1e-4f);
    }
    EXPECT_TRUE(hero->FinalizeInterpolation(0.5f, 0.5f));
    EXPECT_NEAR(3.0f - hero->GetPosition().x, 0.75f, 1e-4f);
    EXPECT_FALSE(hero->IsPositionTargetPending());
    // The argument is not used up by the first arrival, which is why a further call repeats the
    // notice.
    EXPECT_TRUE(hero->FinalizeInterpolation(0.5f, 0.5f));  // nothing left: true again, and told again
    EXPECT_EQ(Heard(), "Hero arrived door;Hero arrived door;");

    // Nothing pending and no argument: true, nobody told.
    C3DItem crate;
    ASSERT_TRUE(crate.Create("Crate", "Crate.db", &m_files));
    crate.SetScriptId(m_scriptId);
    EXPECT_TRUE(crate.FinalizeInterpolation(0.5f, 0.5f));
    EXPECT_EQ(Heard(), "");
    // An empty path: the next point is the item itself, at the end.
    crate.SetPosition({4, 0, 2}, false);
    EXPECT_TRUE(crate.ComputePathNextPosition(5.0f));
    ExpectNear(crate.GetPathNextPosition(), {4, 0, 2});
}

TEST_F(C3DItemTest, TheFinalTurnEndsFacingTheTarget)
{
    C3DItem crate;
    ASSERT_TRUE(crate.Create("Crate", "Crate.db", &m_files));
    CNavPath path;
    path.points = {{0, 0, 0}};
    // The item ends with -z along the target's image of +y: here -x.
    const CQuaternion target = CQuaternion::FromAxisAngle({0, 0, 1}, kPi / 2);
    // A quarter turn about z carries (0, 1, 0) to (-1, 0, 0). That is horizontal, so the item can
    // bring its -z onto it.
    crate.SetPath(path, target);
    int calls = 0;
    // The count bounds the loop: a turn that does not settle becomes a failed check instead of a
    // hang.
    while (!crate.FinalizeInterpolation(0.5f, 0.5f) && calls < 100)
        ++calls;
    EXPECT_LT(calls, 100);
    EXPECT_TRUE(C3DItem::FacesAlike(target, crate.GetRotation(), 0.001f));
    // A target whose image of +y is not horizontal is never met.
    crate.SetPath(path, CQuaternion::FromAxisAngle({0, 0, 1}, 0.3f));
    // A turn of 0.3 about z carries +y to about (-0.30, 0.96, 0), and each of the 50 calls has to
    // go on answering false.
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(crate.FinalizeInterpolation(0.5f, 0.5f));
}

namespace {

TEST_F(C3DItemTest, PlaceOnObjectTakesTheViewObjectsPositionOrOrientation)
{
    CSceneDatabase model;
    model.version = CSceneDatabase::kNewestVersion;
    DbNodeRecord spot;
    spot.name = "Spot";
    spot.position = {10, 0, 20};
    // Turns (0, -1, 0) onto (0, 0, -1): the item then faces -z.
    spot.rotation = CQuaternion::FromAxisAngle({1, 0, 0}, kPi / 2);
    model.hierarchy["Spot"] = spot;
    m_files.Add("View.db", model.SaveToBytes());
    CFixedView3DItem view;
    view.LoadScene("View.db", &m_files);
    CCharacterScene scene;
    // The view has to be in place before the creater runs, as that is when the item receives it;
    // PlaceOnObject then finds its objects there.
    scene.background = &view;
    std::unique_ptr<ItemBlock> block;
    ASSERT_TRUE(LoadRecord(CItemRecordWriter::CharacterData({"Hero", "Hero.db", "", {}}), block));
    std::unique_ptr<CItem> carried = Hero();
    ReleaseToCarry(scene, carried);
    std::unique_ptr<CItem> taken(C3DItem::Creater(block.get(), &scene));
    auto* hero = dynamic_cast<C3DItem*>(taken.get());
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetView(), &view);

    struct Case {
        const char* object;
        uint32_t flags;
        bool moves;
        bool turns;
    };
    // Flag 1 takes the position alone and 2 the orientation alone; 0 and 3 take both. An unknown
    // object leaves the item as it was.
    const Case cases[] = {
        {"Spot", 0, true, true}, {"Spot", 1, true, false}, {"Spot", 2, false, true},
        {"Spot", 3, true, true}, {"Nothing", 0, false, false},
    };
    for (const Case& c : cases) {
        // Back to the origin and unturned, target included, so that no case can pass on what the
        // one before it left.
        hero->SetPosition({0, 0, 0}, true);
        hero->SetRotation(CQuaternion());
        hero->PlaceOnObject(c.object, c.flags);
        const C3DVector expected = c.moves ? C3DVector(10, 0, 20) : C3DVector();
        ExpectNear(hero->GetPosition(), expected);
        ExpectNear(hero->GetPositionTarget(), expected);
        ExpectNear(hero->GetRotation().Rotate({0, 0, 1}), c.turns ? C3DVector(0, 0, -1) : C3DVector(0, 0, 1));
    }
}

}  // namespace
