/*
 * Sets up everything a 3D item needs without touching the disk. The fixture's constructor attaches
 * a recording device, loads the hall script and fills a memory loader with models, animations and
 * a state file, from which Hero builds items. The script's handlers append each notice to a Lua
 * global that Heard reads and empties. For takeovers, a test puts an item into a scene's carried
 * map, loads a record with LoadRecord and passes both to the item's creater.
 */
#pragma once
// 3D items over a two-bone character held in memory, told to the hall's
// script, in scenes as the items see them.
#include "views3d/3DItem.h"

#include "engine3d/NavPath.h"
#include "framework/ByteReader.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "items/ItemSoundSet.h"
#include "sound/SoundManagerEx.h"
#include "tests/items/ItemFixture.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/SoundFrontEnd.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/FixedView3DItem.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace character_test {

using Character = CItemRecordWriter::Character;
using SoundSet = CItemRecordWriter::SoundSet;

inline constexpr float kPi = std::numbers::pi_v<float>;

// A delay of -1 gives a set that reads back as one-shot.
inline SoundSet Set(int32_t delay, std::vector<std::string> sounds)
{
    SoundSet set;
    set.delay = delay;
    set.sounds = std::move(sounds);
    return set;
}

// A scene as a 3D item sees it: a decor that may carry items, and a sound
// manager that may be gone.
class CCharacterScene : public CItemScene {
public:
    int32_t GetScriptId() const override { return scriptId; }
    int32_t GetType() const override { return k3D; }
    CSceneItem* GetBackgroundItem() const override { return background; }
    void SetBackgroundItem(CSceneItem* item) override { background = item; }
    // The entry is erased before the item is handed out, so the caller becomes its owner and a
    // second request for the name gets null.
    CItem* TakeCarriedItem(const std::string& name) override
    {
        const auto found = carried.find(name);
        if (found == carried.end())
            return nullptr;
        CItem* item = found->second;
        carried.erase(found);
        return item;
    }
    CSoundManagerEx* GetDecorSoundManager() const override { return sounds; }
    CCamera* GetFrame() override { return camera; }

    int32_t scriptId = -1;
    CSceneItem* background = nullptr;
    // Bare pointers: the map does not delete the items left in it.
    std::map<std::string, CItem*> carried;
    CSoundManagerEx* sounds = nullptr;
    CCamera* camera = nullptr;
};

// Returning 1 marks a notice as answered; otherwise it would go on to the default handler. The
// global heard must start as a string, because Lua cannot append to nil.
inline const char* const kHallScript = "HALL = {}\n"
                                "heard = ''\n"
                                "function HALL.Anim3DNotify(item, event, state)\n"
                                "  heard = heard .. item .. ' ' .. event .. ' ' .. state .. ';'\n"
                                "  return 1\n"
                                "end\n"
                                "function HALL.InterpolationNotify(item, argument)\n"
                                "  heard = heard .. item .. ' arrived ' .. argument .. ';'\n"
                                "  return 1\n"
                                "end\n";

// 3D items over a two-bone character held in memory, told to the hall's
// script.
class C3DItemTest : public ItemTest {
protected:
    // The script is added before it is loaded by name. Both animations are built for the same two
    // bones as the hero. In the state file Idle loops by default and goes to Walk on the event
    // walk, and Walk falls back to Idle.
    C3DItemTest()
    {
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&m_device, 64, 64);
        AddScript("Scp\\Hall.scp", kHallScript);
        m_scriptId = LoadScript("Scp\\Hall.scp");
        m_files.Add("Hero.db", BuildChainCharacter(2).SaveToBytes());
        m_files.Add("Idle.db", BuildChainAnimation(2, 30, 0.0f, 0.3f).SaveToBytes());
        m_files.Add("Walk.db", BuildChainAnimation(2, 20, 10.0f, -0.2f).SaveToBytes());
        m_files.Add("Hero.aut", WriteStateFile({{"Idle", "Idle.db", {}, {{"default", "Idle"}, {"walk", "Walk"}}},
                                                {"Walk", "Walk.db", {}, {{"default", "Idle"}}}}));
        m_files.Add("Crate.db", Crate().SaveToBytes());
    }
    // The display was given the address of a member, so it must let go of the device before that
    // member is destroyed.
    ~C3DItemTest() override { CDisplay::AttachDevice(nullptr, 0, 0); }

    static CSceneDatabase Crate()
    {
        CSceneDatabase db;
        db.version = CSceneDatabase::kNewestVersion;
        db.hierarchy["Crate"] = DbNodeRecord{};
        db.hierarchy["Crate"].name = "Crate";
        db.environment["orientation"] = "1 0 0";
        return db;
    }
    std::unique_ptr<C3DItem> Hero(const std::string& model = "Hero.db")
    {
        auto item = std::make_unique<C3DItem>();
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The
        // script id follows Create, so the hall hears of changes made from then on.
        EXPECT_TRUE(item->Create("Hero", model, &m_files));
        item->SetScriptId(m_scriptId);
        return item;
    }
    std::string Heard()
    {
        std::string heard = Global("heard");
        lua_State* L = m_core->GetScriptManager().GetLuaState();
        lua_pushstring(L, "");
        lua_setglobal(L, "heard");
        return heard;
    }
    static void ExpectNear(const C3DVector& a, const C3DVector& b, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    CRecordingDevice m_device;
    CMemoryLoader m_files;
    int32_t m_scriptId = -1;
};

// The decor carries the item to the next scene.
inline void ReleaseToCarry(CCharacterScene& next, std::unique_ptr<CItem>& item)
{
    // The name is read first, because release leaves the pointer null.
    const std::string name = item->GetName();
    next.carried[name] = item.release();
}

inline bool LoadRecord(const std::vector<uint8_t>& data, std::unique_ptr<ItemBlock>& block)
{
    CByteReader in(data);
    return C3DItem::Loader(in, block);
}

}  // namespace character_test
