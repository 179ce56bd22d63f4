/*
 * Checks the order in which CCore::Release takes services down, by planting objects that record
 * the core's state from their own destructors. The watched item, save manager and page append a
 * Snapshot to one vector owned by the test, so its order is the order of destruction and its flags
 * show what was still up. The other tests cover a shutdown without error lines, a repeated Release
 * followed by a new Create, and release through deletion of the core.
 */
#include "tests/core/CoreFixture.h"

#include "framework/Display.h"
#include "items/Item.h"
#include "items/SprLib.h"
#include "sound/SoundManagerEx.h"

#include <vector>

namespace {

// What was still up when an object went, in shutdown order.
struct Snapshot {
    std::string who;
    bool globalItems;
    bool scripts;
    bool fonts;
    bool ownSoundManager;
    bool spriteLibrary;
};

// Called from destructors while Release runs, so the core must still be reachable through
// GetCore(). The braces fill Snapshot by position: the values must keep the order of its fields.
Snapshot Take(const std::string& who)
{
    CCore& core = *GetCore();
    return {who,
            !core.GetGlobalItems().empty(),
            core.GetScriptManager().GetLuaState() != nullptr,
            core.GetFontManager().GetFontCount() > 0,
            core.GetSoundManager() != nullptr,
            IsSprLibStarted()};
}

class WatchedItem : public CItem {
public:
    WatchedItem(std::vector<Snapshot>& seen) : CItem("Watched"), m_seen(seen) {}
    ~WatchedItem() override { m_seen.push_back(Take("global item")); }

private:
    // Refers to the test's own vector, which must outlive the release because the destructor
    // writes to it.
    std::vector<Snapshot>& m_seen;
};

class WatchedSaveManager : public CSaveManager {
public:
    explicit WatchedSaveManager(std::vector<Snapshot>& seen) : m_seen(seen) {}
    ~WatchedSaveManager() override { m_seen.push_back(Take("save manager")); }

private:
    std::vector<Snapshot>& m_seen;
};

class WatchedInterface : public CInterface {
public:
    WatchedInterface(std::vector<Snapshot>& seen) : CInterface(640, 480), m_seen(seen) {}
    ~WatchedInterface() override { m_seen.push_back(Take("interface")); }

private:
    std::vector<Snapshot>& m_seen;
};

TEST_F(CoreTest, ReleaseTakesTheServicesDownInOrder)
{
    // One font is enough for GetFontCount() > 0, which lets the fonts flag go from true to false
    // during the release.
    static const FontRecord kFonts[] = {{"Times New Roman", 12, 700, 0, 0, 0}};
    std::vector<Snapshot> seen;
    CCore& core = MakeCore();
    CoreStartup parameters = Parameters();
    parameters.interface = std::make_unique<WatchedInterface>(seen);
    parameters.saveManager = std::make_unique<WatchedSaveManager>(seen);
    parameters.fontCount = 1;
    parameters.fonts = kFonts;
    ASSERT_TRUE(core.Create(std::move(parameters)));
    // The core owns the item from here on; its deletion in Release makes the first snapshot.
    core.AddItem(new WatchedItem(seen));
    core.Release();

    // Global items, then the save manager, then the scripts and fonts, then the
    // interfaces, then the core's own sound manager and the sprite library.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].who, "global item");
    EXPECT_TRUE(seen[0].scripts);
    EXPECT_EQ(seen[1].who, "save manager");
    EXPECT_FALSE(seen[1].globalItems);
    EXPECT_TRUE(seen[1].scripts);
    EXPECT_TRUE(seen[1].fonts);
    EXPECT_EQ(seen[2].who, "interface");
    EXPECT_FALSE(seen[2].scripts);
    EXPECT_FALSE(seen[2].fonts);
    EXPECT_TRUE(seen[2].ownSoundManager);
    EXPECT_TRUE(seen[2].spriteLibrary);

    EXPECT_FALSE(core.IsCreated());
    EXPECT_FALSE(core.GetTask().IsQueued());
    EXPECT_EQ(core.GetSoundManager(), nullptr);
    EXPECT_EQ(core.GetMusicManager(), nullptr);
    EXPECT_EQ(core.GetInterface(), nullptr);
    EXPECT_FALSE(IsSprLibStarted());
    EXPECT_EQ(CDisplay::GetRenderDevice(), nullptr);
}

// The scripts go before the pages that own them; the pages then find their
// scripts gone and say nothing about it.
TEST_F(CoreTest, ANormalExitLogsNoError)
{
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    ASSERT_NE(core.GetMainInterface()->GetScriptId(), -1);
    core.Release();
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

TEST_F(CoreTest, ACoreCanBeCreatedAgainAfterRelease)
{
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    core.Release();
    // The second call meets a core that is already down and must leave it fit for another Create.
    core.Release();
    EXPECT_TRUE(core.Create(Parameters())) << Log();
    EXPECT_TRUE(core.IsCreated());
}

TEST_F(CoreTest, DeletingTheCoreReleasesIt)
{
    CCore& core = MakeCore();
    ASSERT_TRUE(core.Create(Parameters()));
    // Clearing the instance deletes the core, so the reference is dead afterwards and the checks
    // ask global state instead.
    CCore::SetInstance(nullptr);
    EXPECT_FALSE(IsSprLibStarted());
    EXPECT_EQ(CDisplay::GetRenderDevice(), nullptr);
}

}  // namespace
