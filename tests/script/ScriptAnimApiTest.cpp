// Script functions of sprite animations as scripts see them: items missing,
// items of another kind, the rate of SetFPS, the script object required.
#include "core/ScriptOwner.h"
#include "items/Item.h"
#include "items/SpwItem.h"
#include "script/ScriptManager.h"
#include "tests/script/FakeScriptCore.h"
#include "tests/support/ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

// A screen that only owns its script.
class COwnerScreen : public CScriptOwner {
public:
    // The overrides do nothing because the tests need only an owner to attach a script to. The
    // refusals answered by the sprite functions here belong to this stub, not to the rules under
    // test.
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
};

class ScriptAnimApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fixture.Manager().SetCore(&m_core);
        ASSERT_TRUE(m_fixture.Manager().Create(nullptr));
        m_fixture.AddFile("Scp\\Self.scp", "SELF = {}\nfunction SELF.Initialize() end");
        m_id = CScriptManager::NewScriptId();
        // Made without an owner on purpose: the item functions accept such a script, while SetFPS
        // refuses it.
        ASSERT_TRUE(m_fixture.Manager().CreateScript(nullptr, m_id, "Scp\\Self.scp"));
        // The script must be created and initialized before the tests pass SELF.this as their
        // script argument.
        ASSERT_TRUE(m_fixture.Manager().InitializeScript(m_id));
        m_core.items["Button"] = &m_button;  // an item of neither animated kind
    }

    std::string Run(const std::string& text)
    {
        m_fixture.ClearLog();
        m_fixture.Eval("r = nil");
        return m_fixture.Eval(text);
    }

    CFakeScriptCore m_core;
    COwnerScreen m_owner;  // outlives the scripts it owns
    CScriptFixture m_fixture;
    CItem m_button{"Button"};
    int32_t m_id = 0;
};

}  // namespace

TEST_F(ScriptAnimApiTest, MissingItemsAndItemsOfAnotherKind)
{
    struct Case {
        const char* call;
        const char* answer;
    };
    // Mostly a missing item and one of the wrong kind give the same -1. PauseAnimSprite differs:
    // with a script, a missing item answers 0 and a wrong kind -1, and without a script the
    // missing item gives -1 too. GetEntityCurrentAnim answers the text "failed", and a refused
    // copy is nil.
    const Case cases[] = {
        {"PlayAnimSprite(SELF.this, 'Nobody', 'Fly', 0)", "-1"},
        {"PlayAnimSprite(nil, 'Button', 'Fly', 0)", "-1"},
        {"PlayAnimSprite(SELF.this, 'Button', 'Fly', -1)", "-1"},
        {"PlayAnimSpriteNoTimeReset(SELF.this, 'Button', 'Fly', 3)", "-1"},
        {"StopAnimSprite(SELF.this, 'Nobody')", "-1"},
        {"StopAnimSprite(SELF.this, 'Button')", "-1"},
        {"PauseAnimSprite(SELF.this, 'Nobody', 1)", "0"},
        {"PauseAnimSprite(nil, 'Nobody', 1)", "-1"},
        {"PauseAnimSprite(SELF.this, 'Button', 1)", "-1"},
        {"AnimSprite('Nobody', 1)", "-1"},
        {"AnimSprite('Button', 1)", "-1"},
        {"AnimPos('Button', 0)", "-1"},
        {"GetAnimNbFrames('Nobody')", "-1"},
        {"GetEntityCurrentAnim('Nobody')", "failed"},
        {"GetEntityCurrentAnim('Button')", "failed"},
        {"GetEntityCurrentAnimFrame('Button')", "-1"},
        {"PlayAnimStart(SELF.this, 'Button', 'Fly')", "-1"},
        {"PlayAnimLoop(SELF.this, nil, 'Fly')", "-1"},
        {"PlayAnimEnd(SELF.this, 'Nobody', 'Fly')", "-1"},
        {"CreateSpwItemInstance('Button', 'Copy')", "nil"},
        {"CreateSpwItemInstance('Nobody', 'Copy')", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("r = ") + c.call), c.answer) << c.call;
    // The refused copies must not have reached the core's list of added items either.
    EXPECT_TRUE(m_core.added.empty());
}

TEST_F(ScriptAnimApiTest, WithoutASceneTheCurrentAnimationIsRefusedWithALogLine)
{
    // Button is still in the core's table, so the refusal comes from the missing scene. The log
    // line tells this case apart from the "failed" of a wrong kind.
    m_core.scene = false;
    EXPECT_EQ(Run("r = GetEntityCurrentAnim('Button')"), "failed");
    EXPECT_NE(m_fixture.Log().find("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !"),
              std::string::npos);
    EXPECT_EQ(Run("r = GetEntityCurrentAnimFrame('Button')"), "-1");
}

TEST_F(ScriptAnimApiTest, SetFPSNeedsAScriptWithAnOwner)
{
    // This script was made without an owner (no scene or screen runs it).
    EXPECT_EQ(Run("r = SetFPS(SELF.this, 'Nobody', 25)"), "-1");
    // The rate 25 is a valid one, so the -1 in both calls comes from the script argument and not
    // from the number.
    EXPECT_EQ(Run("r = SetFPS(nil, 'Nobody', 25)"), "-1");
}

TEST_F(ScriptAnimApiTest, SetFPSTakesTheLowByteAsASignedRateFromOneTo127)
{
    m_fixture.AddFile("Scp\\Owned.scp", "OWNED = {}\nfunction OWNED.Initialize() end");
    const int32_t id = CScriptManager::NewScriptId();
    // The owner passed here is the one difference from the script of SetUp that lets SetFPS
    // through.
    ASSERT_TRUE(m_fixture.Manager().CreateScript(&m_owner, id, "Scp\\Owned.scp"));
    ASSERT_TRUE(m_fixture.Manager().InitializeScript(id));
    CSpwItem moth("Moth", "spw\\moth.spw");
    m_core.items["Moth"] = &moth;
    // A duration that no accepted rate in the table produces, so a refused call can be told from
    // one that wrote a value.
    constexpr int32_t kUntouched = 99;
    struct Case {
        int32_t fps;
        const char* answer;
        int32_t duration;  // of Moth afterwards
    };
    // The duration is 1000 divided by the rate, cut to a whole number: 1000 / 25 = 40 and 1000 /
    // 127 = 7. Only the low byte counts: 281 is 256 + 25 and acts as 25, 256 becomes 0, 128
    // becomes -128 and 255 becomes -1. Zero and negative rates are refused.
    const Case cases[] = {
        {25, "0", 40},           {1, "0", 1000},   {127, "0", 7},
        {0, "-1", kUntouched},   {128, "-1", kUntouched},
        {255, "-1", kUntouched}, {-1, "-1", kUntouched},
        {256 + 25, "0", 40},     {256, "-1", kUntouched},
    };
    for (const Case& c : cases) {
        // Set again for each case, or the duration of an accepted rate would carry over into the
        // next refused one.
        moth.SetFrameDuration(kUntouched);
        EXPECT_EQ(Run("r = SetFPS(OWNED.this, 'Moth', " + std::to_string(c.fps) + ")"), c.answer) << c.fps;
        EXPECT_EQ(moth.GetFrameDuration(), c.duration) << c.fps;
    }
    // A rate that is taken answers 0 even when no item has the name.
    EXPECT_EQ(Run("r = SetFPS(OWNED.this, 'Nobody', 25)"), "0");
    // The rate is checked even when the item is missing, so a bad rate still answers -1.
    EXPECT_EQ(Run("r = SetFPS(OWNED.this, 'Nobody', 128)"), "-1");
    // The table holds a pointer to the local moth, which ends with this test.
    m_core.items.erase("Moth");
}
