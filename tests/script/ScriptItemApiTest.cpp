// Script functions of single items as scripts call them: items found by name
// or kept as values, shown, hidden, enabled, described and destroyed.
#include "items/Item.h"
#include "items/ItemScene.h"
#include "items/SpwItem.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"
#include "ui/Menu.h"
#include "ui/SprItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An item that counts how often it is shown or hidden and enabled.
class CCountingItem : public CItem {
public:
    using CItem::CItem;
    // Counts the call even when the state stays the same, then lets CItem change it, so a test can
    // tell a repeated show from one that was skipped.
    void SetVisible(bool visible) override
    {
        ++visibilityCalls;
        CItem::SetVisible(visible);
    }
    int visibilityCalls = 0;
};

// The smallest scene that can be created: it has no background item and ignores one set on it. The
// tests use its address, which SetNotifyZone stores as the notify value.
class CTestScene : public CItemScene {
public:
    int32_t GetScriptId() const override { return 5; }
    int32_t GetType() const override { return 0; }
    CSceneItem* GetBackgroundItem() const override { return nullptr; }
    void SetBackgroundItem(CSceneItem*) override {}
};

// The call is a bare Lua expression, without an assignment, and the answer is its result as text,
// so the number -1 is written "-1" and a Lua nil "nil".
struct Case {
    const char* call;
    const char* answer;
};

class ScriptItemApiTest : public ::testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so no test works on a manager
    // without a Lua state. The null argument means that no root script is loaded.
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        m_core.items["Lamp"] = &m_lamp;
        m_core.itemScene = &m_scene;
    }

    // Clears r before the call. If the call raised an error before the assignment, r would
    // otherwise still hold the previous answer and a failing case could pass.
    std::string Run(const std::string& call)
    {
        m_fixture.Eval("r = nil");
        return m_fixture.Eval("r = " + call);
    }
    // The cases run in order on the same items, so a later case sees what an earlier one changed.
    // A failure names its call and the remaining cases still run.
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.call), c.answer) << c.call;
    }
    // Keeps the object as the script global name, as a script keeps a value.
    void Keep(const char* name, void* object, const char* type)
    {
        // The push adds one value to the Lua stack and lua_setglobal takes it off again, so the
        // stack stays balanced. The type name goes with the object and has to match its class.
        PushScriptObject(m_fixture.Lua(), object, type);
        lua_setglobal(m_fixture.Lua(), name);
    }

    // Declared before the fixture and therefore destroyed after it, because the manager is given
    // this core's address in SetUp.
    CFakeScriptCore m_core;
    CScriptFixture m_fixture;
    CCountingItem m_lamp{"Lamp"};
    CTestScene m_scene;
};

}  // namespace

TEST_F(ScriptItemApiTest, AnUnknownNameOrANilValueChangesNothing)
{
    // In the SetNotifyItem case the item exists and only the menu is nil, which is refused as
    // well. GetItemName is the exception in the list: it answers nil instead of -1.
    RunCases({
        {"DestroyItem(nil)", "-1"},
        {"DestroyItemByName('Nobody')", "-1"},
        {"DestroyItemByName(nil)", "-1"},
        {"SetScriptItem('Nobody', 3)", "-1"},
        {"SetNotifyZone('Nobody', 1)", "-1"},
        {"SetNotifyItem('Lamp', nil, 1)", "-1"},
        {"SetVisibleItem('Nobody', 1)", "-1"},
        {"SetVisibleItemCond(nil, 1)", "-1"},
        {"IsVisibleItem('Nobody')", "-1"},
        {"EnableItem('Nobody', 1)", "-1"},
        {"SetItemLocDescr('Nobody', 1, 2)", "-1"},
        {"SetItemLocDescr2('Nobody', 1, 2, 3)", "-1"},
        {"GetItemLocDescr('Nobody')", "-1"},
        {"GetItemLocLongDescr(nil)", "-1"},
        {"GetItemName(nil)", "nil"},
    });
    // The lamp was named in one refused call, so its own state is checked too, not just the
    // answers.
    EXPECT_FALSE(m_lamp.IsNotifying());
    EXPECT_EQ(m_lamp.visibilityCalls, 0);
    EXPECT_TRUE(m_core.calls.empty());
}

TEST_F(ScriptItemApiTest, FlagsShowHideEnableAndNotify)
{
    struct Step {
        const char* call;
        bool visible, enabled, notifying;
        int visibilityCalls;
    };
    // Each row gives the lamp's whole state after its call, and the rows build on each other. The
    // last number is the running total of SetVisible calls: SetVisibleItem adds one each time,
    // while SetVisibleItemCond with 1 on the visible lamp leaves it at 2.
    const Step steps[] = {
        {"SetVisibleItem('Lamp', 0)", false, true, false, 1},
        {"SetVisibleItem('Lamp', 2)", true, true, false, 2},       // any other value shows
        {"SetVisibleItemCond('Lamp', 1)", true, true, false, 2},   // already shown: not shown again
        {"SetVisibleItemCond('Lamp', 0)", false, true, false, 3},
        {"SetVisibleItemCond('Lamp', -5)", true, true, false, 4},
        {"EnableItem('Lamp', 2)", true, false, false, 4},          // only 1 enables
        {"EnableItem('Lamp', 1)", true, true, false, 4},
        {"SetNotifyZone('Lamp', 1)", true, true, true, 4},
        {"SetNotifyZone('Lamp', 0)", true, false, false, 4},       // silenced and disabled
        {"SetNotifyZone('Lamp', 1)", true, true, true, 4},
        {"SetNotifyItem('Lamp', MENU, 2)", true, true, false, 4},  // only 1 notifies
    };
    CMenu menu;
    Keep("MENU", &menu, "CMenu");
    for (const Step& s : steps) {
        EXPECT_EQ(Run(s.call), "0") << s.call;
        EXPECT_EQ(m_lamp.IsVisible(), s.visible) << s.call;
        EXPECT_EQ(m_lamp.IsEnabled(), s.enabled) << s.call;
        EXPECT_EQ(m_lamp.IsNotifying(), s.notifying) << s.call;
        EXPECT_EQ(m_lamp.visibilityCalls, s.visibilityCalls) << s.call;
    }
    // The last step left the lamp silent, so this call has to switch notification on again and
    // store the menu as the notify value. The zone call after it replaces the menu with the
    // current scene.
    EXPECT_EQ(Run("SetNotifyItem('Lamp', MENU, 1)"), "0");
    EXPECT_TRUE(m_lamp.IsNotifying());
    EXPECT_EQ(m_lamp.GetNotifyValue(), &menu);
    EXPECT_EQ(Run("SetNotifyZone('Lamp', 1)"), "0");
    EXPECT_EQ(m_lamp.GetNotifyValue(), static_cast<void*>(&m_scene));
    RunCases({{"IsVisibleItem('Lamp')", "1"}, {"SetScriptItem('Lamp', 42)", "0"}});
    EXPECT_EQ(m_lamp.GetScriptId(), 42);
    // With a scene, the same call with 0 disabled the lamp in the steps above. That it is still
    // enabled here shows that the call stops before touching the item.
    m_core.scene = false;
    EXPECT_EQ(Run("SetNotifyZone('Lamp', 0)"), "-1") << "no current scene";
    EXPECT_TRUE(m_lamp.IsEnabled());
}

TEST_F(ScriptItemApiTest, DescriptionIdsAreKeptOnTheItem)
{
    // The first two answers are -1 because the lamp has no ids yet. A script can't tell this from
    // the answer for an unknown item.
    RunCases({
        {"GetItemLocDescr('Lamp')", "-1"},
        {"GetItemLocLongDescr('Lamp')", "-1"},
        {"SetItemLocDescr2('Lamp', 10, 11, 12)", "0"},
        {"GetItemLocDescr('Lamp')", "10"},
        {"GetItemLocLongDescr('Lamp')", "11"},
    });
    EXPECT_EQ(m_lamp.GetThirdDescriptionId(), 12);
    EXPECT_EQ(Run("SetItemLocDescr('Lamp', 20, 21)"), "0");
    EXPECT_EQ(m_lamp.GetShortDescriptionId(), 20);
    EXPECT_EQ(m_lamp.GetLongDescriptionId(), 21);
    EXPECT_EQ(m_lamp.GetThirdDescriptionId(), -1) << "the third id is reset";
}

// Only global items are destroyed; a value kept after its item is gone reads
// as absent.
TEST_F(ScriptItemApiTest, DestroyingItemsAndValuesKeptAfterThem)
{
    CItem global("Global"), sceneItem("SceneItem");
    // Only this list decides what may be destroyed. The scene item is left out of it, so
    // DestroyItem(SCENE) answers -1 although the value is valid.
    m_core.globals = {&global};
    Keep("GLOBAL", &global, "CItem");
    Keep("SCENE", &sceneItem, "CItem");
    // The second DestroyItem(GLOBAL) fails because the first took the item off the core's list.
    // The object itself lives on the test's stack and is still there, which is why it can be
    // listed again below.
    RunCases({{"GetItemName(GLOBAL)", "Global"},
              {"DestroyItem(SCENE)", "-1"},
              {"DestroyItem(GLOBAL)", "0"},
              {"DestroyItem(GLOBAL)", "-1"}});
    EXPECT_EQ(m_core.calls, std::vector<std::string>{"DestroyItem Global"});

    m_core.globals = {&global};
    EXPECT_EQ(Run("DestroyItemByName('Global')"), "0");
    EXPECT_TRUE(m_core.globals.empty());

    auto gone = std::make_unique<CItem>("Gone");
    m_core.globals = {gone.get()};
    Keep("GONE", gone.get(), "CItem");
    // The core's list still holds the old address on purpose. The kept Lua value has to be
    // recognised as gone by itself, before anything looks at that list or reads the item.
    gone.reset();
    RunCases({{"GetItemName(GONE)", "nil"}, {"DestroyItem(GONE)", "-1"}});
    // The two calls are the earlier successful ones, by value and by name.
    EXPECT_EQ(m_core.calls.size(), 2u) << "nothing asked of the core for a gone item";
    // Takes out the address of the deleted item before the next script call. The scene item was
    // never destroyed, so its value still gives its name.
    m_core.globals.clear();
    EXPECT_EQ(Run("GetItemName(SCENE)"), "SceneItem");
}

// ---- Scene items ------------------------------------------------------------

namespace {

// Adds one item of each scene kind next to the plain lamp, so a function can be tried on the right
// kind, on a wrong kind and on an unknown name.
class ScriptSceneItemApiTest : public ScriptItemApiTest {
protected:
    void SetUp() override
    {
        ScriptItemApiTest::SetUp();
        m_core.items["Moth"] = &m_moth;
        m_sprite.SetName("Dial");
        m_core.items["Dial"] = &m_sprite;
    }
    // Searches everything logged since the last ClearLog, so clear the log before the call whose
    // line is wanted.
    bool Logged(const std::string& line) { return m_fixture.Log().find(line) != std::string::npos; }

    CSpwItem m_moth{"Moth", "spw\\moth.spw"};
    CSprItem m_sprite;
};

}  // namespace

TEST_F(ScriptSceneItemApiTest, BehaviourBits)
{
    struct Step {
        int32_t before;
        const char* call;
        int32_t after;
    };
    // Takable is bit 1, examinable 2, actionable 4 and talkable 8. The Set functions replace the
    // whole value, so SetActionable turns 3 into 4. The Behaviour functions change one bit and
    // keep the rest: clearing 4 in 15 leaves 11, and setting 1 in 16 gives 17. Any value but 0
    // sets the bit.
    const Step steps[] = {
        {1, "SetExaminable('Moth')", 2},           {1, "ExaminableBehaviour('Moth', 1)", 3},
        {16, "TakableBehaviour('Moth', 0)", 16},   {16, "TakableBehaviour('Moth', 7)", 17},
        {15, "ActionableBehaviour('Moth', 0)", 11}, {0, "TalkableBehaviour('Moth', -1)", 8},
        {15, "SetNoBehaviour('Moth')", 0},         {3, "SetActionable('Moth')", 4},
    };
    for (const Step& s : steps) {
        m_moth.SetBehaviour(s.before);
        EXPECT_EQ(Run(s.call), "0") << s.call;
        EXPECT_EQ(m_moth.GetBehaviour(), s.after) << s.call;
    }
}

TEST_F(ScriptSceneItemApiTest, BehavioursNeedASceneAndASpriteWorldItem)
{
    struct Case {
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {"SetExaminable('Lamp')", "Erreur ( CScriptFunction \\ SetExaminable ) : le sprite est invalide !"},
        {"TakableBehaviour('Nobody', 1)", "Erreur ( CScriptFunction \\ TakableBehaviour ) : le sprite est invalide !"},
        {"TalkableBehaviour(nil, 1)", "Erreur ( CScriptFunction \\ TalkableBehaviour ) : le sprite est invalide !"},
    };
    m_moth.SetBehaviour(5);
    for (const Case& c : cases) {
        m_fixture.ClearLog();
        EXPECT_EQ(Run(c.call), "-1") << c.call;
        EXPECT_TRUE(Logged(c.line)) << c.call << "\n" << m_fixture.Log();
    }
    // Without a scene the call is refused with another message, even though the item is of the
    // right kind. The 5 set at the top must survive all the refused calls.
    m_core.scene = false;
    m_fixture.ClearLog();
    EXPECT_EQ(Run("SetNoBehaviour('Moth')"), "-1");
    EXPECT_TRUE(Logged("Erreur ( CScriptFunction \\ SetNoBehaviour ) : la scene est invalide !"));
    EXPECT_EQ(m_moth.GetBehaviour(), 5);
}

TEST_F(ScriptSceneItemApiTest, OtherSceneItemFunctions)
{
    // An unknown name has no common answer here: IsSpwInScene and MoveItem give 0, the others
    // tried give -1. For MoveItem, 1 means moved.
    RunCases({
        {"IsSpwInScene('Moth')", "1"},
        {"IsSpwInScene('Dial')", "0"},  // a sprite item, kind 10
        {"IsSpwInScene('Nobody')", "0"},
        {"MoveItem('Nobody', 0.5, 0.5)", "0"},
        {"MoveItem('Lamp', 0.25, 0.75)", "1"},
        {"GetAnimPos('Dial')", "0"},
        {"GetAnimPos('Moth')", "-1"},
        {"GetAnimPos('Nobody')", "-1"},
        {"GetTransparence('Lamp')", "0"},
        {"IsMouseCollision('Nobody')", "-1"},
        {"IsMouseCollision('Lamp')", "0"},
        {"IsMouseCollision(nil)", "-1"},
    });
    EXPECT_FLOAT_EQ(m_lamp.GetX(), 0.25f);
    EXPECT_FLOAT_EQ(m_lamp.GetY(), 0.75f);

    Run("SetAnimEventExec('Moth', 'Wake', 'WOKEN = 1')");
    EXPECT_EQ(m_moth.GetAnimEvent(), "Wake");
    EXPECT_EQ(m_moth.GetAnimEventScript(), "WOKEN = 1");
    Run("SetAnimEvent('Moth', 'Sleep')");
    EXPECT_EQ(m_moth.GetAnimEvent(), "Sleep");
    EXPECT_EQ(m_moth.GetAnimEventScript(), "WOKEN = 1") << "the Lua text stays";
    // Neither a nil event nor a call on the plain lamp may disturb the event the moth already
    // waits for.
    Run("SetAnimEvent('Moth', nil)");
    Run("SetAnimEvent('Lamp', 'Other')");
    EXPECT_EQ(m_moth.GetAnimEvent(), "Sleep");

    // GetAnimPos still answers 0 for the sprite item without a scene, while the other two give -1
    // and the lamp stays where it was.
    m_core.scene = false;
    RunCases({{"IsSpwInScene('Moth')", "-1"}, {"MoveItem('Lamp', 0, 0)", "-1"}, {"GetAnimPos('Dial')", "0"}});
    Run("SetAnimEvent('Moth', 'Away')");
    EXPECT_EQ(m_moth.GetAnimEvent(), "Sleep") << "nothing without a scene";
    EXPECT_FLOAT_EQ(m_lamp.GetX(), 0.25f);
}

TEST_F(ScriptSceneItemApiTest, IgnoredItemsAndFocus)
{
    RunCases({{"IsIgnoredItem('Moth')", "0"}});
    Run("AddIgnoredItem('Moth')");
    Run("AddIgnoredItem('Lamp')");
    Run("AddIgnoredItem(nil)");
    RunCases({{"IsIgnoredItem('Moth')", "1"}, {"IsIgnoredItem(nil)", "0"}});
    // The nil added above left no entry.
    EXPECT_EQ(m_core.ignored, (std::set<std::string>{"Lamp", "Moth"}));
    Run("RemoveIgnoredItem('Moth')");
    RunCases({{"IsIgnoredItem('Moth')", "0"}, {"IsIgnoredItem('Lamp')", "1"}});
    Run("ResetIgnoredItemsList()");
    EXPECT_TRUE(m_core.ignored.empty());
    Run("ResetFocus()");
    // Only the focus call is in the core's record, so the list functions before it leave no entry
    // there.
    EXPECT_EQ(m_core.calls, std::vector<std::string>{"ResetFocus"});
}
