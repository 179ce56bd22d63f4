// The script functions of sprite animations on items the engine's own core
// holds: a sprite item made from a sprite file, sprite-world items in the
// current scene, and their clones.
#include "core/level/Scene.h"
#include "framework/Mouse.h"
#include "items/SpwItem.h"
#include "tests/core/LevelFixture.h"
#include "tests/support/SpriteWriter.h"
#include "ui/SprItem.h"

#include <lua5.1/lua.hpp>

#include <cstdio>
#include <deque>
#include <utility>

namespace {

struct Case {
    const char* call;
    const char* answer;
};

class ScriptAnimCoreTest : public ActiveLevelTest {
protected:
    void SetUp() override
    {
        ActiveLevelTest::SetUp();
        ASSERT_TRUE(m_core->SetCurDecor("Hall"));
        ASSERT_TRUE(m_core->SetCurScene("Warp_1"));
        WriteSprite("Spr/Lamp.spr", 3);
        WriteSprite("Spr/Dot.spr", 1);
        WriteSprite("Spr/Moth.spr", 2);
        WriteData("Scp/Anim.scp", "ANIM = {}\nfunction ANIM.Initialize() end\n");
        CScriptManager& scripts = m_core->GetScriptManager();
        const int32_t id = CScriptManager::NewScriptId();
        ASSERT_TRUE(scripts.CreateScript(nullptr, id, "Scp\\Anim.scp"));
        ASSERT_TRUE(scripts.InitializeScript(id));  // ANIM.this is the script object
    }

    // The items read their tables until the core is gone.
    void TearDown() override { CCore::SetInstance(nullptr); }

    void WriteSprite(const std::string& name, int frames) const
    {
        CSpriteWriter writer = CSpriteWriter::Sprite();
        for (int i = 0; i < frames; ++i)
            writer.AddFrame(SpriteImage::Filled(8, 8, 0xFF000000u | uint32_t(i * 40)));
        const std::vector<uint8_t> bytes = writer.Build();
        WriteData(name, std::string(bytes.begin(), bytes.end()));
    }

    // A sprite item among the core's global items.
    CSprItem* AddSprite(const char* name, const char* file, int32_t period)
    {
        auto* sprite = new CSprItem;
        EXPECT_TRUE(sprite->Create(name, file, period, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0)) << Log();
        m_core->AddItem(sprite);
        return sprite;
    }

    // A sprite-world item among the core's global items, its one animation
    // "Walk" looping over frames 2 to 7.
    CSpwItem* AddSpw(CSpwItem* item, int32_t frames)
    {
        SpwAnim walk;
        walk.hasLoop = true;
        walk.loopFirst = 2;
        walk.loopLast = 7;
        walk.loopCount = -1;
        SpwItemBlock& block = m_blocks.emplace_back();
        block.animations["Walk"] = std::move(walk);
        item->SetAnimations(block, frames);
        m_core->AddItem(item);
        return item;
    }

    std::string Run(const std::string& chunk)
    {
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_pushnil(L);
        lua_setglobal(L, "r");
        m_core->GetScriptManager().ExecuteString(chunk.c_str());
        lua_getglobal(L, "r");
        const char* text = lua_tostring(L, -1);
        const std::string value = text ? text : "nil";
        lua_pop(L, 1);
        return value;
    }

    std::deque<SpwItemBlock> m_blocks;  // one an item, kept while the items live
};

}  // namespace

// The frame count, the frame a script puts it on and its frame animation
// switched by the low byte of the flag; a still sprite stays still.
TEST_F(ScriptAnimCoreTest, ASpriteItemsFramesAndAnimation)
{
    CSprItem* lamp = AddSprite("Lamp", "Spr\\Lamp.spr", 100);
    CSprItem* dot = AddSprite("Dot", "Spr\\Dot.spr", 100);
    ASSERT_TRUE(lamp->IsAnimated());
    struct Step {
        const char* call;
        const char* answer;
        int32_t frame;
        bool animated;
    };
    const Step steps[] = {
        {"r = GetAnimNbFrames('Lamp')", "3", 0, true},
        {"r = AnimPos('Lamp', 2)", "0", 2, true},
        {"r = AnimPos('Lamp', 3)", "0", 2, true},  // the frame count is past the last frame
        {"r = AnimPos('Lamp', -1)", "0", 2, true},
        {"r = AnimSprite('Lamp', 0)", "0", 2, false},
        {"r = AnimSprite('Lamp', 257)", "0", 2, true},
        {"r = AnimSprite('Lamp', 256)", "0", 2, false},
        {"r = AnimPos('Lamp', 0)", "0", 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Run(s.call), s.answer) << s.call;
        EXPECT_EQ(lamp->GetCurrentFrame(), s.frame) << s.call;
        EXPECT_EQ(lamp->IsAnimated(), s.animated) << s.call;
    }
    lamp->Update(1000);
    lamp->Update(1250);
    EXPECT_EQ(lamp->GetCurrentFrame(), 0) << "switched off, it stays";
    EXPECT_EQ(Run("r = AnimSprite('Lamp', 1)"), "0");
    lamp->Update(2000);
    lamp->Update(2150);
    EXPECT_NE(lamp->GetCurrentFrame(), 0) << "switched on, it moves";

    EXPECT_EQ(Run("r = GetAnimNbFrames('Dot')"), "1");
    EXPECT_EQ(Run("r = AnimSprite('Dot', 1)"), "0");
    EXPECT_FALSE(dot->IsAnimated()) << "one frame cannot animate";
    EXPECT_EQ(Run("r = AnimPos('Dot', 1)"), "0");
    EXPECT_EQ(dot->GetCurrentFrame(), 0);
}

TEST_F(ScriptAnimCoreTest, TheCurrentAnimationIsGoneOnceStopped)
{
    AddSpw(new CSpwItem("Torch", "spw\\abxc.spw"), 8);
    const Case cases[] = {
        {"r = GetEntityCurrentAnim('Torch')", "failed"},
        {"r = PlayAnimSprite(ANIM.this, 'Torch', 'Walk', 1)", "0"},
        {"r = GetEntityCurrentAnim('Torch')", "Walk"},
        {"r = GetEntityCurrentAnimFrame('Torch')", "1"},
        {"r = StopAnimSprite(ANIM.this, 'Torch')", "1"},
        {"r = GetEntityCurrentAnim('Torch')", "failed"},
        {"r = GetEntityCurrentAnimFrame('Torch')", "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.call), c.answer) << c.call;
    EXPECT_EQ(Log().find("la scene est invalide"), std::string::npos) << "the hall's scene is current";
}

// A plain-sprite item is cloned into the current scene, sharing its sprite
// and animations; a sprite world is not cloned.
TEST_F(ScriptAnimCoreTest, OnlyAPlainSpriteItemIsCloned)
{
    auto* moth = new CSpwItem;
    ASSERT_TRUE(moth->Create("Moth", "Spr\\Moth.spr", 66)) << Log();
    AddSpw(moth, moth->GetFrameCount());
    AddSpw(new CSpwItem("Torch", "spw\\abxc.SPW"), 8);
    CScene* scene = m_core->GetCurScene();
    const size_t sceneSprites = scene->GetSpwItems().size();
    const size_t globals = m_core->GetGlobalItems().size();

    const char* make = "local made = CreateSpwItemInstance('%s', '%s') if made then r = 'made' else r = 'none' end";
    const auto Make = [&](const char* item, const char* instance) {
        char chunk[160];
        std::snprintf(chunk, sizeof chunk, make, item, instance);
        return Run(chunk);
    };
    EXPECT_EQ(Make("Torch", "Torch2"), "none");
    EXPECT_EQ(m_core->FindItem("Torch2"), nullptr);
    EXPECT_EQ(Make("Moth", "Moth2"), "made") << Log();
    auto* clone = dynamic_cast<CSpwItem*>(m_core->FindItem("Moth2"));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, moth);
    EXPECT_EQ(clone->GetContentKind(), CSpwItem::kPlainSprite);
    EXPECT_EQ(clone->GetFile(), "Spr\\Moth.spr");
    EXPECT_EQ(clone->GetFrameCount(), 2);
    EXPECT_EQ(clone->GetAnimTable(), moth->GetAnimTable()) << "one table for both";
    EXPECT_EQ(m_core->GetGlobalItems().size(), globals + 1);
    ASSERT_EQ(scene->GetSpwItems().size(), sceneSprites + 1);
    EXPECT_EQ(scene->GetSpwItems().back(), clone);

    // The clone plays on its own.
    EXPECT_EQ(Run("r = PlayAnimSprite(ANIM.this, 'Moth2', 'Walk', -1)"), "0");
    EXPECT_EQ(Run("r = GetEntityCurrentAnim('Moth2')"), "Walk");
    EXPECT_EQ(Run("r = GetEntityCurrentAnim('Moth')"), "failed");

    // Destroyed, a clone leaves the scene's sprite-world items with it.
    EXPECT_EQ(Run("local made = CreateSpwItemInstance('Moth', 'Moth3') r = DestroyItem(made)"), "0");
    EXPECT_EQ(scene->GetSpwItems().size(), sceneSprites + 1);
    EXPECT_EQ(Run("r = DestroyItemByName('Moth2')"), "0");
    EXPECT_EQ(scene->GetSpwItems().size(), sceneSprites);
    EXPECT_EQ(m_core->FindItem("Moth2"), nullptr);
    m_core->GetCurScene()->Update(5000);  // no item left behind to update
}

// The mouse on a drawn and on a transparent pixel of a plain-sprite item's
// frame, and the frame's transparency level.
TEST_F(ScriptAnimCoreTest, MouseCollisionAndTransparencyOfAPlainSpriteItem)
{
    SpriteImage half = SpriteImage::Filled(16, 8, 0xFF3060A0u);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 8; x < 16; ++x)
            half.At(x, y) = 0;  // a hole
    CSpriteWriter writer = CSpriteWriter::Sprite();
    writer.AddFrame(half);
    const std::vector<uint8_t> bytes = writer.Build();
    WriteData("Spr/Half.spr", std::string(bytes.begin(), bytes.end()));
    auto* item = new CSpwItem;
    ASSERT_TRUE(item->Create("Half", "Spr\\Half.spr", 66)) << Log();
    AddSpw(item, item->GetFrameCount());
    ASSERT_EQ(Run("r = PlayAnimSprite(ANIM.this, 'Half', 'Walk', -1)"), "0");

    struct Point {
        int32_t x, y;
        const char* answer;
    };
    for (const Point& p : {Point{3, 3, "1"}, Point{12, 3, "0"}, Point{3, 20, "0"}}) {
        GetMouse().SetPosition(p.x, p.y);
        EXPECT_EQ(Run("r = IsMouseCollision('Half')"), p.answer) << p.x << "," << p.y;
    }
    EXPECT_EQ(Run("r = IsMouseCollision('Nobody')"), "-1");

    Run("SetTransparence('Half', 10)");
    EXPECT_EQ(Run("r = GetTransparence('Half')"), "10");
    EXPECT_EQ(item->GetTransparency(), 10);
}

// The current scene is redrawn when an item it holds is ignored or given back.
TEST_F(ScriptAnimCoreTest, IgnoringAnItemOfTheSceneRedrawsIt)
{
    m_core->ClearSceneRefreshRequest();
    Run("AddIgnoredItem('Fire')");
    EXPECT_EQ(Run("r = IsIgnoredItem('Fire')"), "1");
    EXPECT_TRUE(m_core->IsSceneRefreshRequested());
    Run("ResetIgnoredItemsList()");
    EXPECT_EQ(Run("r = IsIgnoredItem('Fire')"), "0");
    Run("ResetFocus()");
    EXPECT_TRUE(m_core->IsResetFocusRequested());
}
