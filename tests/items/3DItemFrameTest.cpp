// A 3D item's frame: timing, automaton steps, ground, triggers, the
// end-of-update notice, its bounding sphere and its drawing.
#include "tests/items/CharacterFixture.h"

#include "core/CoreScriptLink.h"
#include "engine3d/Camera.h"
#include "framework/Keyboard.h"
#include "framework/RenderStates.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/ProjectorTexture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace character_test;

namespace {

// Key codes for SetKeyDown and FlipToggle. The keyboard behind GetKeyboard() outlives a test, so a
// key added here and pressed in a test also needs its reset in the fixture's destructor.
constexpr int32_t kKeyTab = 0x0F;
constexpr int32_t kKeyW = 0x11;
constexpr int32_t kKeyLeftControl = 0x1D;
constexpr int32_t kKeyLeftShift = 0x2A;

// Files the mesh and a node of the same name under that name. The node sits at {0, 0, 0}, so a
// mesh's corners can be read as positions in the model.
void AddObject(CSceneDatabase& db, DbMeshRecord mesh)
{
    // Copied before the move below, because mesh.name is no longer dependable once the mesh has
    // been moved from, and the hierarchy line still needs it.
    const std::string name = mesh.name;
    db.meshes[name] = std::move(mesh);
    db.hierarchy[name] = BuildNode(name, "", {0, 0, 0}, name);
}

// A view's model: a floor at y = 10 (down is +y), two overlapping trigger
// volumes along x and a "#" box over both that is no trigger.
CSceneDatabase HallModel()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    // Four corners and two triangles sharing the diagonal 0-2. The floor ends at 100 in x and z,
    // so a position such as x = 500 has no ground under it.
    AddObject(db, BuildMeshRecord("#Ground", {{-100, 10, -100}, {-100, 10, 100}, {100, 10, 100}, {100, 10, -100}},
                                  {0, 2, 1, 0, 3, 2}, {0, 0}, {"Paint"}));
    // B goes in before A on purpose: the trigger test expects A first, which then can only come
    // from the names. Along x, 40 to 50 lies in A alone, 50 to 60 in both and 60 to 70 in B alone.
    AddObject(db, BuildBoxMesh("#TriggerB", {50, -50, -5}, {70, 50, 5}, "Paint"));
    AddObject(db, BuildBoxMesh("#TriggerA", {40, -50, -5}, {60, 50, 5}, "Paint"));
    AddObject(db, BuildBoxMesh("#Box", {40, -50, -5}, {70, 50, 5}, "Paint"));
    return db;
}

// A block of side 50 around its origin: a bounding radius of about 43.
CSceneDatabase BlockModel()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    AddObject(db, BuildBoxMesh("Block", {-25, -25, -25}, {25, 25, 25}, "Paint"));
    return db;
}

// The two-bone character with its own 30-frame walk and no state file.
CSceneDatabase WalkerModel()
{
    CSceneDatabase db = BuildChainCharacter(2);
    // Only the animations are taken over; meshes and bones remain those of BuildChainCharacter, so
    // both calls must be given the same number of bones.
    const CSceneDatabase walk = BuildChainAnimation(2, 30, 30.0f, 0.0f);
    db.animations = walk.animations;
    return db;
}

// Each handler appends to the global "heard", which Heard() reads. A handler returning 1 has dealt
// with the notice; one returning nothing passes it on to the Default function. So PostUpdate never
// reaches its default while the item has its script, and TriggerNotify does for every trigger but
// #TriggerA. "sendNext" is a one-shot: it is cleared as soon as its event is sent.
const char* const kFrameScript = "function HALL.PostUpdate(item) heard = heard .. 'post ' .. item .. ';' return 1 end\n"
                                 "function DefaultPostUpdate(item) heard = heard .. 'default post ' .. item .. ';' end\n"
                                 "function HALL.TriggerNotify(item, event, trigger)\n"
                                 "  heard = heard .. event .. ' ' .. trigger .. ';'\n"
                                 "  if trigger == '#TriggerA' then return 1 end\n"
                                 "end\n"
                                 "function DefaultTriggerNotify(item, event, trigger)\n"
                                 "  heard = heard .. 'default ' .. event .. ' ' .. trigger .. ';'\n"
                                 "end\n"
                                 "function UpdateAutomaton(item, behaviour, noPath)\n"
                                 "  heard = heard .. 'update ' .. item .. ' ' .. behaviour .. ' ' .. noPath .. ';'\n"
                                 "  if sendNext then SendEvent(sendNext) sendNext = nil end\n"
                                 "end\n";

// The item that the script's SendEvent speaks to. A plain Lua function receives only the Lua
// state, hence a static. It doesn't own the item, and the fixture's destructor clears it so that
// no pointer is carried into the next test.
C3DItem* s_eventTarget = nullptr;

// Called from UpdateAutomaton, so the event reaches the item in the middle of its own Update.
// Without a target the call does nothing.
int SendEvent(lua_State* L)
{
    // Returning 0 tells Lua that the function leaves no results on the stack.
    if (s_eventTarget)
        s_eventTarget->SetEvent(lua_tostring(L, 1));
    return 0;
}

class C3DItemFrameTest : public C3DItemTest {
protected:
    // The models must be in m_files before the hall is loaded from it, and the hall must be loaded
    // before its collision mesh can be built. The scene gets its script and view here, ahead of
    // any Make call that creates an item in it.
    C3DItemFrameTest()
    {
        m_files.Add("Hall.db", HallModel().SaveToBytes());
        m_files.Add("Block.db", BlockModel().SaveToBytes());
        m_files.Add("Walker.db", WalkerModel().SaveToBytes());
        m_files.Add("Skinned.db", BuildSkinnedChainCharacter(2).SaveToBytes());
        // A single state, Idle, whose "default" entry leads back to Idle, so the skinned character
        // stays in it.
        m_files.Add("Skinned.aut", WriteStateFile({{"Idle", "Idle.db", {}, {{"default", "Idle"}}}}));
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_register(L, "SendEvent", SendEvent);
        EXPECT_EQ(luaL_dostring(L, kFrameScript), 0);
        m_view.scene.Load("Hall.db", &m_files);
        // Only the floor becomes collision geometry. Tests that want no ground empty
        // collisionGroup.objects afterwards.
        m_view.scene.BuildCollisionMeshes({"#Ground"});
        m_scene.scriptId = m_scriptId;
        m_scene.background = &m_view;
        m_device.BeginScene();
    }
    // Undoes what would outlive the fixture: the event target, the debug switch and the shared
    // keyboard.
    ~C3DItemFrameTest() override
    {
        s_eventTarget = nullptr;
        m_core->Set3DDebug(false);
        for (int32_t key : {kKeyTab, kKeyLeftShift, kKeyLeftControl})
            GetKeyboard().SetKeyDown(key, false);
        // FlipToggle inverts, so it may be called only when the toggle is on; an unconditional
        // call would switch it on for the next test.
        if (GetKeyboard().IsToggled(kKeyW))
            GetKeyboard().FlipToggle(kKeyW);
    }

    // An item of model made by the scene's creater, in the hall's view.
    std::unique_ptr<C3DItem> Make(const std::string& model)
    {
        auto item = std::make_unique<C3DItem>();
        EXPECT_TRUE(item->Create("Hero", model, &m_files));
        // The scene takes a raw pointer under the name "Hero", the same name as in the record
        // below, which is what ties the carried item to the Creater call. Creater's result belongs
        // to the caller, hence the unique_ptr around it.
        m_scene.carried["Hero"] = item.release();
        std::unique_ptr<ItemBlock> block;
        EXPECT_TRUE(LoadRecord(CItemRecordWriter::CharacterData({"Hero", model, "", {}}), block));
        // The record stays alive as long as the fixture. Tests that move an item to another scene
        // pass m_blocks.back() to Creater again, so the item they move must be the one made last.
        m_blocks.push_back(std::move(block));
        return std::unique_ptr<C3DItem>(dynamic_cast<C3DItem*>(C3DItem::Creater(m_blocks.back().get(), &m_scene)));
    }

    // Declared before m_scene, which points to it as its background: members are destroyed in
    // reverse order, so the scene goes first.
    CFixedView3DItem m_view;
    CCharacterScene m_scene;
    std::vector<std::unique_ptr<ItemBlock>> m_blocks;
};

}  // namespace

// Each step checks three things that must agree: the animation's time, the body's place in the
// world and the notices. The rows build on one another, so their order matters.
TEST_F(C3DItemFrameTest, TheOwnAnimationStepsByTheClock)
{
    auto walker = Make("Walker.db");
    ASSERT_FALSE(walker->HasAutomaton());
    ASSERT_EQ(walker->GetModel().animationLength, 30.0f);
    walker->PlayAnimation("");
    m_view.scene.collisionGroup.objects.clear();  // no ground under it
    // Reading also empties what was heard, so this drops the notices from the set-up and each
    // later call sees one step's notices only.
    Heard();
    struct Step {
        int32_t clock;
        float frame;
        const char* heard;
    };
    const Step steps[] = {
        {1000, 0.0f, "post Hero;"},  // the first update advances nothing
        {1100, 3.0f, "post Hero;"},  // 100 ms at 30 frames a second
        {1099, 3.0f, "post Hero;"},  // a clock 1 ms back counts as no time
        {2099, 30.0f, "Hero End ;post Hero;"},  // past the end: the last frame, "End"
        {2199, 30.0f, "Hero End ;post Hero;"},  // and again at every update
    };
    // A reference, so it shows the body's place after each update without being fetched again.
    const C3DObject& body = walker->GetModel().skinGroup.objects.front();
    for (const Step& step : steps) {
        // Row 2099 comes 1000 ms after 1099, which is 30 frames: 3 + 30 is past the length of 30
        // and is held there.
        walker->Update(step.clock);
        EXPECT_EQ(walker->GetAnimationTime(), step.frame) << step.clock;
        EXPECT_NEAR(body.frame.WorldPosition().x, step.frame, 1e-3f) << step.clock;  // 1 along x a frame
        EXPECT_EQ(Heard(), step.heard) << step.clock;
    }
    // Not playing: the animation stands, the notice still comes.
    walker->AdvanceAnimation(-10.0f / 30.0f, false);
    walker->SetPlaying(false);
    // The line above the switch went back 10/30 of a second, 10 frames, from 30 to 20. The 801 ms
    // since clock 2199 would add about 24 frames if time still counted.
    walker->Update(3000);
    EXPECT_EQ(walker->GetAnimationTime(), 20.0f);
    EXPECT_EQ(Heard(), "post Hero;");
    // Without a script the default handler hears it.
    walker->SetScriptId(-1);
    walker->Update(3100);
    EXPECT_EQ(Heard(), "default post Hero;");

    // A model without tracks is over at once, whenever time passes.
    auto block = Make("Block.db");
    block->PlayAnimation("");
    Heard();
    // The first update only sets the clock, the second lets 10 ms pass and brings "End", the third
    // passes no time and so brings no further "End". The gap after "End" is where an animation's
    // name would stand.
    for (int32_t clock : {0, 10, 10})
        block->Update(clock);
    EXPECT_EQ(Heard(), "post Hero;Hero End ;post Hero;post Hero;");
}

TEST_F(C3DItemFrameTest, TheAutomatonHearsTheEventSetForItInThatUpdateOnly)
{
    auto hero = Make("Hero.db");
    ASSERT_TRUE(hero->HasAutomaton());
    s_eventTarget = hero.get();
    hero->SetBehavior("wander");
    // As with a model's own animation, the first update only sets the clock; the 100 ms up to the
    // next one give 3 frames.
    hero->Update(500);
    EXPECT_EQ(hero->GetAutomatonState().GetTime(), 0.0f);
    hero->Update(600);
    EXPECT_NEAR(hero->GetAutomatonState().GetTime(), 3.0f, 1e-5f);
    // The closing 1 is noPath: no path has been set yet. The automaton's notice comes before the
    // post-update notice in each update.
    EXPECT_EQ(Heard(), "update Hero wander 1;post Hero;update Hero wander 1;post Hero;");

    // The script answers the notice with an event: heard in that update.
    ASSERT_EQ(luaL_dostring(m_core->GetScriptManager().GetLuaState(), "sendNext = 'walk'"), 0);
    // With a path set, noPath turns to 0 in the notices that follow.
    CNavPath path;
    path.points = {{0, 0, 0}, {50, 0, 0}};
    hero->SetPath(path);
    hero->GetAutomatonState().SetTime(29.5f);  // the state ends in this update
    // 33 ms are 0.99 frames, and 29.5 + 0.99 passes the end at 30. The script's notice runs before
    // the end is dealt with, so its "walk" is already pending when the next state is chosen.
    hero->Update(633);
    EXPECT_EQ(hero->GetAnimationName(), "Walk");
    // The event is gone after the update, whether a later state could have used it or not.
    EXPECT_EQ(hero->GetPendingEvent(), "");
    EXPECT_EQ(Heard(), "update Hero wander 0;Hero End Idle;Hero Start Walk;post Hero;");
    // The next update offers it no more.
    hero->PlayAnimation("Idle");
    // The same end of state as before, now without an event: Idle follows Idle.
    hero->GetAutomatonState().SetTime(29.5f);
    Heard();
    hero->Update(666);
    EXPECT_EQ(hero->GetAnimationName(), "Idle");
    EXPECT_EQ(Heard(), "update Hero wander 0;Hero End Idle;Hero Start Idle;post Hero;");
    // A clock stepping back leaves the state's time alone.
    const float time = hero->GetAutomatonState().GetTime();
    hero->Update(665);
    EXPECT_EQ(hero->GetAutomatonState().GetTime(), time);
}

// Each update closes a tenth of the gap to the floor at y = 10, and leaves x and z alone.
TEST_F(C3DItemFrameTest, TheItemSettlesOnTheGroundATenthAtATime)
{
    auto block = Make("Block.db");
    // A precondition of the numbers below: half the radius, about 21.7, must be more than the 10
    // units down to the floor.
    ASSERT_GT(block->GetBoundingSphere().radius * 0.5f, 10.0f);
    block->SetPosition({3, 0, 4}, false);
    // From 0 the gap is 10, so y becomes 1; then the gap is 9, so y becomes 1.9. The first update
    // already moves the item although no time has passed for it.
    const float expected[] = {1.0f, 1.9f};
    int32_t clock = 0;
    for (float y : expected) {
        block->Update(clock += 40);
        EXPECT_NEAR(block->GetPosition().y, y, 1e-5f);
        EXPECT_EQ(block->GetPosition().x, 3.0f);
        EXPECT_EQ(block->GetPosition().z, 4.0f);
    }
    // Off the floor, or with no view: nothing moves.
    block->SetPosition({500, 0, 0}, false);
    block->Update(clock += 40);
    EXPECT_EQ(block->GetPosition(), C3DVector(500, 0, 0));
    CCharacterScene bare;
    // The item changes scene by way of ReleaseToCarry and a second Creater call with its old
    // record. The new scene has no background, which leaves the item without a view.
    std::unique_ptr<CItem> carried(block.release());
    ReleaseToCarry(bare, carried);
    std::unique_ptr<CItem> taken(C3DItem::Creater(m_blocks.back().get(), &bare));
    auto* viewless = dynamic_cast<C3DItem*>(taken.get());
    ASSERT_NE(viewless, nullptr);
    ASSERT_EQ(viewless->GetView(), nullptr);
    viewless->SetPosition({3, 0, 4}, false);
    // Two updates, so that the second also has time passing; neither may move the item.
    viewless->Update(clock += 40);
    viewless->Update(clock += 40);
    EXPECT_EQ(viewless->GetPosition(), C3DVector(3, 0, 4));
}

TEST_F(C3DItemFrameTest, TriggersAreEnteredInNameOrderAndLeftAfterTheRest)
{
    auto block = Make("Block.db");
    Heard();
    struct Step {
        float x;
        const char* heard;
    };
    // The script answers for #TriggerA only: #TriggerB goes on to the
    // default handler; "#Box" is no trigger.
    const Step steps[] = {
        {0, ""},
        {55, "Enter #TriggerA;Enter #TriggerB;default Enter #TriggerB;"},
        {56, "Inside #TriggerA;Inside #TriggerB;default Inside #TriggerB;"},
        {65, "Inside #TriggerB;default Inside #TriggerB;Leave #TriggerA;"},
        {45, "Enter #TriggerA;Leave #TriggerB;default Leave #TriggerB;"},
    };
    int32_t clock = 0;
    for (const Step& step : steps) {
        // Sets y back to 0 as well, undoing the last update's settling, so the steps differ in x
        // alone.
        block->SetPosition({step.x, 0, 0}, false);
        block->Update(clock += 40);
        // The post-update notice must close every update. It is checked and cut off here, which
        // leaves the table with trigger notices only. The size is asserted first because the
        // subtraction would wrap round on a shorter text.
        std::string heard = Heard();
        const std::string post = "post Hero;";
        ASSERT_GE(heard.size(), post.size());
        EXPECT_EQ(heard.substr(heard.size() - post.size()), post);
        EXPECT_EQ(heard.substr(0, heard.size() - post.size()), step.heard) << step.x;
    }
    // The last step stood at x = 45, inside A but short of B, which begins at 50.
    EXPECT_EQ(block->GetTriggersInside(), std::vector<std::string>{"#TriggerA"});

    // Taken over into another view: the old view's triggers are left.
    CFixedView3DItem elsewhere;
    // Nothing is loaded into the other view, so none of its own triggers can add to the notices.
    // The script is the same, so the leaving is still heard.
    CCharacterScene next;
    next.scriptId = m_scriptId;
    next.background = &elsewhere;
    std::unique_ptr<CItem> item(block.release());
    ReleaseToCarry(next, item);
    std::unique_ptr<CItem> taken(C3DItem::Creater(m_blocks.back().get(), &next));
    ASSERT_NE(taken, nullptr);
    // The list of triggers the item was inside travels with it. The first update in the new view
    // empties it with one "Leave"; the second shows that the notice isn't repeated.
    taken->Update(clock += 40);
    taken->Update(clock += 40);
    EXPECT_EQ(Heard(), "Leave #TriggerA;post Hero;post Hero;");
}

// Without a skeleton the centre goes through the root's whole transform; with one it is shifted by
// the first bone's offset from the root. The radius is the model's own in both cases.
TEST_F(C3DItemFrameTest, TheBoundingSphereFollowsTheRootOrTheSkeleton)
{
    C3DItem block;
    ASSERT_TRUE(block.Create("Block", "Block.db", &m_files));
    const COrientedBox& bounds = block.GetModel().bounds;
    CFrame& root = block.GetModel().mainGroup.root;
    const CQuaternion turn = CQuaternion::FromAxisAngle({0, 1, 0}, kPi / 2);
    root.SetRotation(CFrame::Root(), turn);
    root.SetPosition(CFrame::Root(), {10, 0, 0});
    root.SetScale(CFrame::Root(), 2.0f);
    C3DItem::Sphere sphere = block.GetBoundingSphere();
    EXPECT_EQ(sphere.radius, bounds.radius);  // not scaled
    // The order counts: the centre is scaled by 2, then turned, then moved by 10 along x.
    ExpectNear(sphere.centre, turn.Rotate(bounds.centre * 2.0f) + C3DVector(10, 0, 0));

    // A skeleton: the sphere moves with its first bone.
    auto hero = Hero();
    hero->SetPosition({40, 0, -7}, false);
    const C3DScene& model = hero->GetModel();
    sphere = hero->GetBoundingSphere();
    EXPECT_EQ(sphere.radius, model.bounds.radius);
    ExpectNear(sphere.centre, model.bounds.centre + model.skinGroup.objects.front().frame.WorldPosition() -
                                  model.mainGroup.root.WorldPosition());
    // Makes sure the sphere really went with the item to x = 40, and that the comparison above
    // didn't merely hold near the origin.
    EXPECT_GT(sphere.centre.x, 30.0f);
}

TEST_F(C3DItemFrameTest, TheTwoStrongestLightsAndTheFogReachTheDraw)
{
    auto hero = Make("Skinned.db");
    CCamera camera;
    camera.Node().SetPosition(CFrame::Root(), {0, 0, -100});
    // A light's weight is the mean of red, green and blue: (0.6 + 0.2 + 0.4) / 3 = 0.4. The next
    // light has the same weight from other channels, so green tells which of the two was chosen.
    CLight& equalFirst = m_view.viewLights.emplace_back();
    equalFirst.diffuse = {0.6f, 0.2f, 0.4f, 1};  // weight 0.4
    CLight& equalSecond = m_view.viewLights.emplace_back();
    equalSecond.diffuse = {0.4f, 0.4f, 0.4f, 1};  // weight 0.4
    // Added after the two equal lights, yet expected in slot 0: the strongest goes first, whatever
    // its place in the view.
    CLight& strong = m_view.viewLights.emplace_back();
    strong.diffuse = {0.9f, 0.9f, 0.9f, 1};
    CLight& faint = m_view.viewLights.emplace_back();
    faint.diffuse = {0.01f, 0.01f, 0.01f, 1};  // not above 0.01
    for (CLight& light : m_view.viewLights)
        light.kind = CLight::kPoint;

    CRenderQueue queue;
    hero->Draw(queue, camera);
    // A reference to the device's live state, so the checks after the second Draw read the new
    // values through it.
    const CDeviceState& drawn = m_device.State();
    // The checks below mean something only if a draw call was really made.
    ASSERT_GT(m_device.CountCalls(EDeviceCall::DrawPrimitive) + m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive),
              0u);
    EXPECT_TRUE(drawn.renderStates[D3DRS_LIGHTING]);
    EXPECT_TRUE(drawn.lightEnabled[0]);
    EXPECT_TRUE(drawn.lightEnabled[1]);
    EXPECT_FALSE(drawn.lightEnabled[2]);
    EXPECT_EQ(drawn.lights[0].diffuse.r, 0.9f);
    // Green 0.2 belongs to the first of the two equal lights: on a tie the one earlier in the view
    // wins.
    EXPECT_EQ(drawn.lights[1].diffuse.g, 0.2f);
    EXPECT_FALSE(drawn.renderStates[D3DRS_FOGENABLE]);
    EXPECT_TRUE(queue.lightList.empty());

    // Fog whenever its end is not 0.
    m_view.fogStart = 100.0f;
    m_view.fogEnd = 900.0f;
    m_view.fogColor = 0xFF804020;
    // The braces copy the light before the old contents are replaced, so naming an element of the
    // same container works. With only this light left, none is strong enough and lighting goes
    // off.
    m_view.viewLights = {faint};
    m_device.ClearCalls();
    hero->Draw(queue, camera);
    EXPECT_FALSE(drawn.renderStates[D3DRS_LIGHTING]);
    EXPECT_TRUE(drawn.renderStates[D3DRS_FOGENABLE]);
    EXPECT_EQ(drawn.renderStates[D3DRS_FOGTABLEMODE], uint32_t(D3DFOG_LINEAR));
    // Direct3D render states are 32-bit integers, and the fog's floats travel in them as raw bits.
    // memcpy turns them back without breaking the aliasing rules.
    const auto asFloat = [](uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    EXPECT_EQ(asFloat(drawn.renderStates[D3DRS_FOGSTART]), 100.0f);
    EXPECT_EQ(asFloat(drawn.renderStates[D3DRS_FOGEND]), 900.0f);
    // The density is sent too, although linear fog is governed by start and end alone.
    EXPECT_EQ(asFloat(drawn.renderStates[D3DRS_FOGDENSITY]), 0.66f);
    EXPECT_EQ(drawn.renderStates[D3DRS_FOGCOLOR], 0xFF804020u);

    // The states are the caller's again.
    const CRenderStates& states = CDisplay::States();
    // Being back at the base entry shows that what Draw pushed was also popped.
    EXPECT_EQ(states.fog.CurrentEntry(), CStateStack<SFogBlock>::kBase);
    EXPECT_FALSE(states.fog.Current().enable);
}

TEST_F(C3DItemFrameTest, TheProjectorThrowsItsPictureThroughStageOne)
{
    // The projector's picture spans its view: its axis is the picture's
    // middle, the right edge of its view the picture's right edge.
    CCamera projector;
    // A view of 90 degrees: half its width equals the depth, so at 100 ahead its right edge lies
    // at x = 100. That is where the cases below take their numbers from.
    projector.SetProjection(kPi / 2, 64, 64, 64, 64);
    projector.Node().SetPosition(CFrame::Root(), {0, -50, 0});
    CCamera camera;
    // Placed 30 behind the projector, so the matrix has to carry points from one camera's space
    // into the other's.
    camera.Node().SetPosition(CFrame::Root(), {0, -50, -30});
    const CMatrix4 matrix = ProjectorTextureMatrix(camera, projector);
    struct Case {
        C3DVector world;
        float u, v;
    };
    // Down is +y, so y = -150 is 100 above the projector's axis, the top edge at that depth, and v
    // is 0.
    const Case cases[] = {{{0, -50, 100}, 0.5f, 0.5f}, {{100, -50, 100}, 1.0f, 0.5f}, {{0, -150, 100}, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        // The matrix expects points in the camera's space. This camera isn't turned, so
        // subtracting its position is enough.
        const C3DVector inCamera = c.world - camera.Node().WorldPosition();
        const CVector4 t = matrix.TransformVector4({inCamera.x, inCamera.y, inCamera.z, 1.0f});
        // The coordinates are projective: only after division by w do they run from 0 to 1 across
        // the picture.
        EXPECT_NEAR(t.x / t.w, c.u, 1e-4f) << c.world.x << " " << c.world.y;
        EXPECT_NEAR(t.y / t.w, c.v, 1e-4f) << c.world.x << " " << c.world.y;
    }

    // Drawn with it: the projective matrix of stage 1 and its texture.
    auto hero = Make("Skinned.db");
    m_view.viewCameras["Projector"] = projector;
    // The view points at the copy stored in its own map, so the entry must be there first.
    m_view.projectorCamera = &m_view.viewCameras["Projector"];
    CRenderQueue queue;
    hero->Draw(queue, camera);
    // Without a picture on the device only the coordinates' set-up shows.
    const CDeviceState& drawn = m_device.State();
    // Four coordinates are passed on, and the device divides by the last, as the loop above does
    // by hand.
    EXPECT_EQ(drawn.stageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], uint32_t(D3DTTFF_COUNT4 | D3DTTFF_PROJECTED));
    const auto& sent = drawn.transforms[D3DTS_TEXTURE(1)];
    // The device keeps the 16 values in one row-by-row run: value 7 is row 1, column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sent[size_t(i)], matrix.m[i / 4][i % 4], 1e-5f) << i;
}

TEST_F(C3DItemFrameTest, PaintingNeedsACameraAndVisibility)
{
    auto hero = Make("Skinned.db");
    // Counts both kinds of draw call since the device's record began. The count only grows here,
    // so later checks compare it with an earlier reading.
    const auto draws = [this] {
        return m_device.CountCalls(EDeviceCall::DrawPrimitive) +
               m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive);
    };
    hero->OnPaint();  // the scene has no camera
    EXPECT_EQ(draws(), 0u);
    CCamera camera;
    camera.Node().SetPosition(CFrame::Root(), {0, 0, -100});
    // From here on a camera is set, so the next zero can come only from the item being invisible.
    m_scene.camera = &camera;
    hero->SetVisible(false);
    hero->OnPaint();
    EXPECT_EQ(draws(), 0u);
    hero->SetVisible(true);
    hero->OnPaint();
    EXPECT_GT(draws(), 0u);
    // The developer overlay draws through the same camera and leaves the
    // states as it found them.
    const size_t before = draws();
    hero->DrawDebug();
    EXPECT_GT(draws(), before);
    EXPECT_EQ(CDisplay::States().raster.CurrentEntry(), CStateStack<SRasterBlock>::kBase);
}

// The animation is never started here, so what moves it is the Tab key, held throughout.
TEST_F(C3DItemFrameTest, DebuggingKeysStepTheAnimationWhenTheSwitchIsOn)
{
    auto walker = Make("Walker.db");
    m_view.scene.collisionGroup.objects.clear();
    CCamera camera;
    m_scene.camera = &camera;
    CKeyboard& keys = GetKeyboard();
    keys.SetKeyDown(kKeyTab, true);
    // The first update sets the clock. The second has 100 ms pass with Tab down, which would give
    // 3 frames if the keys were heeded.
    walker->Update(0);
    walker->Update(100);
    EXPECT_EQ(walker->GetAnimationTime(), 0.0f);  // the switch is off
    m_core->Set3DDebug(true);
    struct Step {
        int32_t key;
        float frame;
    };
    // Tab alone: the clock's time; with Shift a tenth; with Control
    // backwards, from the start round to the end.
    const Step steps[] = {{0, 3.0f}, {kKeyLeftShift, 3.3f}, {kKeyLeftControl, 0.3f}, {kKeyLeftControl, 30.0f}};
    // Goes on from the last clock, so every step is 100 ms or 3 frames: 0 + 3 = 3, then + 0.3 =
    // 3.3, then - 3 = 0.3. The last step would fall below 0 and lands on the end, 30, not on 27.3.
    int32_t clock = 100;
    for (const Step& step : steps) {
        // Key 0 stands for no extra key. Each extra key is released again after its update, so
        // Shift and Control never act together.
        if (step.key)
            keys.SetKeyDown(step.key, true);
        walker->Update(clock += 100);
        if (step.key)
            keys.SetKeyDown(step.key, false);
        EXPECT_NEAR(walker->GetAnimationTime(), step.frame, 1e-4f) << step.key;
    }
    // "w" draws the model as wireframe.
    keys.FlipToggle(kKeyW);
    // A toggle stays on without the key being held; the debug switch is also still on from above.
    auto skinned = Make("Skinned.db");
    CRenderQueue queue;
    skinned->Draw(queue, camera);
    EXPECT_EQ(m_device.State().renderStates[D3DRS_FILLMODE], uint32_t(D3DFILL_WIREFRAME));
}

TEST_F(C3DItemFrameTest, AScriptedWalkEndsWithOneInterpolationNotice)
{
    // The floor's mesh is handed over a second time, as the ground named "#Ground" that the
    // script's GotoPosition3D asks for.
    const DbMeshRecord& floor = m_view.scene.database.meshes.at("#Ground");
    std::vector<C3DVector> corners(floor.positions.begin(), floor.positions.end());
    ASSERT_TRUE(m_view.grounds["#Ground"].SetGround(corners, floor.indices));
    // The item passes to the core, which is why the test keeps a plain pointer and ends it with
    // DestroyItem.
    C3DItem* hero = Make("Hero.db").release();
    m_core->AddItem(hero);
    CCoreScriptLink link(*m_core);  // the scripts reach the core's items
    // The script manager keeps a pointer to this local link, so it has to be set back to null
    // before the test returns.
    m_core->GetScriptManager().SetCore(&link);
    hero->SetPosition({-50, 10, -50}, false);
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    // The game's road of a walk: the path is asked for once, each update
    // steps along it, the final approach ends it.
    ASSERT_EQ(luaL_dostring(L, "function HALL.InterpolationNotify(item, argument)\n"
                               "  heard = heard .. 'arrived ' .. item .. ' ' .. argument .. ';'\n"
                               "  SetAnimBehavior3D(item, 'idle')\n"
                               "  return 1\n"
                               "end\n"
                               "function UpdateAutomaton(item, behaviour, noPath)\n"
                               "  if behaviour ~= 'walk' then return end\n"
                               "  if ComputePathNextPosition3D(item, 3) then\n"
                               "    FinalizeInterpolation3D(item, 0.5, 0.5)\n"
                               "    return\n"
                               "  end\n"
                               "  local p = GetPathNextPosition3D(item)\n"
                               "  SteerTowardsPosition3D(item, p, 0.5)\n"
                               "  SetPosition3D(item, p)\n"
                               "end\n"
                               "GotoPosition3D('Hero', Vector3D:new(60, 10, 60), '#Ground', 'walk', 'chest')\n"),
              0);
    // The call in the script must have found a path; otherwise the loop below would prove nothing.
    ASSERT_FALSE(hero->GetPath().empty()) << Log();
    Heard();
    int32_t clock = 0;
    // 200 updates of 33 ms are 6.6 seconds. The loop doesn't stop on arrival, so a second notice
    // would be heard.
    for (int frame = 0; frame < 200; ++frame)
        hero->Update(clock += 33);
    const std::string heard = Heard();
    // Searched for, not compared whole, since the post-update notices of all the frames stand in
    // the same text.
    const size_t first = heard.find("arrived Hero chest;");
    ASSERT_NE(first, std::string::npos) << heard;
    EXPECT_EQ(heard.find("arrived", first + 1), std::string::npos) << heard;
    EXPECT_LT((hero->GetPosition() - C3DVector(60, 10, 60)).Length(), 3.0f);
    // Set by InterpolationNotify on arrival. UpdateAutomaton returns at once for any behaviour but
    // "walk", so the approach isn't ended a second time.
    EXPECT_EQ(hero->GetBehavior(), "idle");
    // "introuvable" is French for "not to be found"; no such message may have reached the log.
    EXPECT_EQ(Log().find("introuvable"), std::string::npos) << Log();
    // hero must not be used after this line.
    m_core->DestroyItem(hero);
    m_core->GetScriptManager().SetCore(nullptr);
}
