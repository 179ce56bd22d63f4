/*
 * Checks how a menu, its pages and its screen's music behave against a running core, using small
 * scripts, one sound and one image that the fixture adds as data. A test calls StartMenu, which
 * starts the core and gives the scripts a function for making items, then AddPage to create pages,
 * then Activate. Activation runs the page's builder script, which calls back into the test through
 * two file-level pointers to put probe items on the page. Results are read from the page's item
 * list, the core's global items, Lua counters and the log.
 */
#include "tests/ui/ScreenFixture.h"

#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/OggWriter.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"

#include <algorithm>

namespace {

// The page a builder script adds its items to.
CPage* g_building = nullptr;
// The running test, needed because the Lua callback is a plain function without captures and
// cannot reach the fixture in any other way.
ScreenTest* g_test = nullptr;

class MenuTest : public ScreenTest {
protected:
    MenuTest()
    {
        // The scripts count their own runs in Lua globals. The "or 0" makes the first run start
        // from nil, so after two calls of Update the global UPDATES is 2.
        AddData("Scp/Main.scp", "MAIN = {}\nfunction MAIN.Initialize() end\n"
                                "function MAIN.Update() UPDATES = (UPDATES or 0) + 1 end\n");
        AddData("Scp/Build.scp", "BUILD = {}\nfunction BUILD.Initialize() BUILDS = (BUILDS or 0) + 1\n"
                                 "  MakeTestItem(\"One\") MakeTestItem(\"Two\") end\n");
        AddData("Scp/Empty.scp", "EMPTY = {}\nfunction EMPTY.Initialize() end\n");
        const std::vector<int16_t> tone(4410, 1000);
        AddData("Snd/Theme.ogg", EncodeOgg(tone, 1, 22050));
        // Three bytes for each of the 16 by 12 pixels, 576 in all, so the buffer matches the size
        // passed to the encoder.
        AddData("Gfx/Back.jpg", EncodeJpegFace(std::vector<uint8_t>(16 * 12 * 3, 0x80), 16, 12));
        g_test = this;
    }
    // Both pointers go back to null before the members are destroyed, so the Lua callback can
    // never reach a page or a test that has ended; its null check then makes it do nothing.
    ~MenuTest() override
    {
        g_building = nullptr;
        g_test = nullptr;
    }

    // Must come before AddPage and Activate, because pages need the core's frame surface and the
    // builder script needs MakeTestItem. A failed ASSERT leaves only this function, not the test
    // that called it.
    void StartMenu()
    {
        ASSERT_TRUE(Start());
        // The item goes to whatever page g_building points at. lua_tostring gives null for an
        // argument that is neither string nor number, and such a call adds nothing. Returning 0
        // tells Lua that there are no results.
        lua_register(m_core->GetScriptManager().GetLuaState(), "MakeTestItem", [](lua_State* L) {
            const char* name = lua_tostring(L, 1);
            if (g_building && g_test && name)
                g_building->AddItem(name, g_test->MakeItem(name));
            return 0;
        });
        ASSERT_TRUE(m_menu.Create("Menu", "", "", 100.0f));
    }

    // A page made the way the script function makes one.
    CPage* AddPage(const char* name, const char* builder = "Scp\\Build.scp", const char* script = "Scp\\Main.scp")
    {
        // The page is handed to the menu and not deleted by the tests. EXPECT is used here because
        // ASSERT returns without a value, which a function returning a pointer does not allow.
        auto* page = new CPage;
        EXPECT_TRUE(page->Create(name, "Gfx\\Back.jpg", m_core->GetFrameSurface(), builder, script, &m_menu));
        EXPECT_TRUE(m_menu.AddPage(name, page));
        return page;
    }

    // g_building has to be set before ActivePage, since the builder script runs inside that call
    // and its items would otherwise land on the previous page or nowhere. For an unknown name the
    // pointer is null.
    bool Activate(const char* name)
    {
        g_building = m_menu.FindPagePtr(name);
        return m_menu.ActivePage(name);
    }

    // Probes among the core's global items.
    size_t ProbeCount() const
    {
        // The cast picks out the probe items alone, so backgrounds and other items the core holds
        // do not disturb the count.
        const auto& items = m_core->GetGlobalItems();
        return size_t(std::count_if(items.begin(), items.end(),
                                    [](const CItem* item) { return dynamic_cast<const CProbeItem*>(item); }));
    }

    // A slot holding no item is listed as "null" rather than skipped, so tests can check the
    // position of empty slots too.
    std::vector<std::string> ItemNames(const CPage& page) const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < page.GetItemCount(); ++i)
            names.push_back(page.GetItem(i) ? page.GetItem(i)->GetName() : "null");
        return names;
    }

    CMenu m_menu;
};

using Names = std::vector<std::string>;

// The transition list is emptied first, so that the single expected entry can only come from this
// activation. The helper's own lookup also logs a line, from FindPagePtr; the one checked here is
// the line from ActivePage.
TEST_F(MenuTest, AnUnknownPageStillStartsThePageTransition)
{
    StartMenu();
    m_core->transitions.clear();
    EXPECT_FALSE(Activate("Nowhere"));
    EXPECT_EQ(m_core->transitions, std::vector<int32_t>{CMenu::kPageTransition});
    EXPECT_EQ(m_menu.GetActivePage(), nullptr);
    EXPECT_NE(Log().find("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !\n"), std::string::npos);
}

TEST_F(MenuTest, ActivatingBuildsTheBackgroundAndItemsOfThePage)
{
    StartMenu();
    CPage* page = AddPage("Main");
    // Creating and adding a page builds nothing yet: the item count stays 0 until the page is
    // activated.
    EXPECT_FALSE(page->IsActive());
    EXPECT_EQ(page->GetItemCount(), 0u);
    ASSERT_TRUE(Activate("Main"));
    EXPECT_TRUE(page->IsActive());
    ASSERT_NE(page->GetBackground(), nullptr);
    EXPECT_EQ(page->GetBackground()->GetName(), "Background");
    EXPECT_EQ(page->GetBackground()->GetFile(), "Gfx\\Back.jpg");
    EXPECT_EQ(ItemNames(*page), (Names{"One", "Two"}));
    EXPECT_EQ(LuaNumber("BUILDS"), 1.0);
}

// Activating the active page again is a full rebuild, not a no-op: BUILDS goes from 1 to 2, and
// the old items are deleted in the order they were added.
TEST_F(MenuTest, ActivatingTheActivePageDestroysItsItemsAndBuildsThemAgain)
{
    StartMenu();
    CPage* page = AddPage("Main");
    ASSERT_TRUE(Activate("Main"));
    const CItem* first = page->GetItem(0);
    m_log.clear();
    ASSERT_TRUE(Activate("Main"));
    EXPECT_EQ(m_log, (Names{"delete One", "delete Two"}));
    EXPECT_EQ(LuaNumber("BUILDS"), 2.0);
    EXPECT_EQ(ItemNames(*page), (Names{"One", "Two"}));
    // The new items reuse the old names, so this lookup would return a stale pointer if the old
    // "One" were still in the core's list.
    EXPECT_EQ(m_core->FindGlobalItem("One"), page->GetItem(0));
    EXPECT_EQ(ProbeCount(), 2u) << "the old items left the core's list";
    (void)first;
}

// Leaving a page drops its items and background, but its script stays loaded under the same id, so
// the id can be compared before and after the switch.
TEST_F(MenuTest, AnotherPageDeactivatesTheFirstButKeepsItsScript)
{
    StartMenu();
    CPage* main = AddPage("Main");
    CPage* other = AddPage("Other");
    ASSERT_TRUE(Activate("Main"));
    const int32_t script = main->GetScriptId();
    ASSERT_TRUE(Activate("Other"));
    EXPECT_FALSE(main->IsActive());
    EXPECT_EQ(main->GetItemCount(), 0u);
    EXPECT_EQ(main->GetBackground(), nullptr);
    EXPECT_EQ(main->GetScriptId(), script);
    EXPECT_NE(m_core->GetScriptManager().FindScript(script), nullptr);
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(m_menu.GetActivePage(), other);
}

// Reload does not run the builder, so the page is active yet has nothing on it. Another activation
// is needed to fill it again.
TEST_F(MenuTest, RefreshingTheActivePageLeavesItActiveAndEmpty)
{
    StartMenu();
    CPage* page = AddPage("Main");
    ASSERT_TRUE(Activate("Main"));
    ASSERT_TRUE(page->Reload());
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(page->GetItemCount(), 0u);
    EXPECT_EQ(page->GetBackground(), nullptr);
    EXPECT_NE(page->GetScriptId(), -1) << "the page's script is made again";
    EXPECT_EQ(ProbeCount(), 0u);
    ASSERT_TRUE(Activate("Main"));
    EXPECT_EQ(ItemNames(*page), (Names{"One", "Two"}));
}

TEST_F(MenuTest, APageWithoutScriptIsUpdatedWithoutOne)
{
    StartMenu();
    CPage* silent = AddPage("Silent", "Scp\\Empty.scp", "");
    EXPECT_EQ(silent->GetScriptId(), -1);
    CPage* main = AddPage("Main");
    EXPECT_NE(main->GetScriptId(), -1);
    ASSERT_TRUE(Activate("Silent"));
    m_menu.Update(10);
    // No script has set UPDATES yet, and LuaNumber is expected to answer -1 for that. It also
    // shows that the inactive page "Main", which does have a script, is not updated.
    EXPECT_EQ(LuaNumber("UPDATES"), -1.0);
    ASSERT_TRUE(Activate("Main"));
    m_menu.Update(20);
    m_menu.Update(30);
    EXPECT_EQ(LuaNumber("UPDATES"), 2.0);
}

// The background is made before the builder script runs, so it is still there after the builder
// fails. The return value of ActivePage only tells that the page was found; IsActive tells whether
// the activation worked.
TEST_F(MenuTest, AMissingBuilderFailsTheActivationAfterTheBackground)
{
    StartMenu();
    CPage* page = AddPage("Main", "Scp\\Missing.scp");
    EXPECT_TRUE(Activate("Main")) << "the menu answers for the page it found";
    EXPECT_FALSE(page->IsActive());
    EXPECT_NE(page->GetBackground(), nullptr);
}

// What an item's update (a script it runs) does to the page, and which items
// are updated in that frame and left afterwards.
TEST_F(MenuTest, UpdateSurvivesItemsGoingDuringTheLoop)
{
    // In each case the page starts as A, null, B, C, and B's update does the work. Removing A or B
    // moves C from index 3 to index 2, so a loop that simply stepped on to 3 would skip it; the
    // expected lists demand that C is still updated once. Removing C, or everything, must end the
    // loop without touching a deleted item.
    struct Case {
        const char* what;
        std::function<void(CPage&, CCore&)> work;
        Names updated;
        Names left;
    };
    const Case cases[] = {
        {"nothing", [](CPage&, CCore&) {}, {"update A", "update B", "update C"}, {"A", "null", "B", "C"}},
        {"a later item", [](CPage& p, CCore&) { p.SupItem("C"); }, {"update A", "update B"}, {"A", "null", "B"}},
        {"the running item", [](CPage& p, CCore&) { p.SupItem("B"); }, {"update A", "update B", "update C"},
         {"A", "null", "C"}},
        {"an earlier item through the core", [](CPage&, CCore& c) { c.DestroyItemByName("A"); },
         {"update A", "update B", "update C"}, {"null", "B", "C"}},
        {"every item", [](CPage& p, CCore&) { p.Deactivate(); }, {"update A", "update B"}, {}},
    };
    StartMenu();
    for (const Case& c : cases) {
        // A fresh page on the stack for each case, outside the menu, with no builder and no
        // script, so the items added by hand are the only ones.
        CPage page;
        ASSERT_TRUE(page.Create("P", "Gfx\\Back.jpg", m_core->GetFrameSurface(), "", "", &m_menu));
        page.AddItem("A", MakeItem("A"));
        // A null item is accepted and keeps its slot, so the update loop has to step over it.
        page.AddItem("Missing", nullptr);
        CProbeItem* b = MakeItem("B");
        page.AddItem("B", b);
        page.AddItem("C", MakeItem("C"));
        bool done = false;
        b->onUpdate = [&page, this, &c, &done] {
            if (!done)
                c.work(page, *m_core);
            done = true;
        };
        m_log.clear();
        page.Update(10);
        // The log also receives "delete" lines when the work removes items, so only the update
        // lines are compared.
        Names updated;
        std::copy_if(m_log.begin(), m_log.end(), std::back_inserter(updated),
                     [](const std::string& line) { return line.starts_with("update"); });
        EXPECT_EQ(updated, c.updated) << c.what;
        EXPECT_EQ(ItemNames(page), c.left) << c.what;
        page.Clear();
        EXPECT_EQ(ProbeCount(), 0u) << c.what;
    }
}

// Removal works in both directions: SupItem on the page also takes the item out of the core, and
// destroying an item through the core also takes it off the page. The final Draw and Update run on
// the emptied page.
TEST_F(MenuTest, PageItemsAreDestroyedThroughTheCore)
{
    StartMenu();
    CPage page;
    ASSERT_TRUE(page.Create("P", "Gfx\\Back.jpg", m_core->GetFrameSurface(), "", "", &m_menu));
    page.AddItem("A", MakeItem("A"));
    page.AddItem("B", MakeItem("B"));
    EXPECT_TRUE(page.SupItem("A"));
    EXPECT_EQ(m_core->FindGlobalItem("A"), nullptr);
    EXPECT_EQ(ItemNames(page), (Names{"B"}));
    m_core->DestroyItemByName("B");
    EXPECT_EQ(page.GetItemCount(), 0u) << "an item the core destroys leaves the page";
    page.Draw();
    page.Update(5);
}

TEST_F(MenuTest, NotFoundAndDuplicateLogLines)
{
    StartMenu();
    CPage* page = AddPage("Main");
    page->AddItem("A", MakeItem("A"));
    struct Case {
        std::function<bool()> call;
        const char* line;
    };
    const Case cases[] = {
        {[&] { return m_menu.AddPage("Main", nullptr); }, "Erreur( CMenu \\ AddPage ) : Erreur page existant !\n"},
        {[&] { return m_menu.SupPage("Gone"); }, "Erreur( CMenu \\ SupPage ) : Erreur page inexistant !\n"},
        {[&] { return m_menu.FindPagePtr("Gone") != nullptr; },
         "Erreur( CMenu \\ FindPagePtr ) : Erreur page Gone inexistant !\n"},
        {[&] {
             // The script change gives no result to test, so the lambda returns false to fit the
             // table; the log line is the real check.
             m_menu.ChangeScriptPage("Gone", "Scp\\Main.scp");
             return false;
         },
         "Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !\n"},
        {[&] { return page->AddItem("A", m_core->FindGlobalItem("A")); },
         "Erreur( CPage \\ AddItem ) : Erreur item existant !\n"},
        {[&] { return page->SupItem("Gone"); }, "Erreur( CPage \\ SupItem ) : Erreur item inexistant !\n"},
        {[&] { return page->FindItemPtr("Gone") != nullptr; },
         "Erreur( CPage \\ FindItemPtr ) : Erreur item Gone introuvable !\n"},
        {[&] {
             CPage bad;
             return bad.Create("Bad", "Gfx\\Back.jpg", m_core->GetFrameSurface(), "", "Scp\\Missing.scp", &m_menu);
         },
         "Erreur( CPage \\ Create ) : Erreur creation script !\n"},
        {[&] {
             // A page whose background cannot be made fails its activation.
             CPage bare;
             // Create succeeds although the image does not exist, since the background is only
             // made on activation. That is why the failure shows up in Activate.
             EXPECT_TRUE(bare.Create("Bare", "Gfx\\Missing.jpg", m_core->GetFrameSurface(), "Scp\\Build.scp", "",
                                     &m_menu));
             const bool activated = bare.Activate();
             EXPECT_FALSE(bare.IsActive());
             return activated;
         },
         "Erreur( CPage \\ Create ) : Erreur création item !\n"},
    };
    for (const Case& c : cases) {
        // The search starts at the log's length before the call, so a line written by an earlier
        // case cannot satisfy a later one.
        const size_t before = Log().size();
        EXPECT_FALSE(c.call()) << c.line;
        EXPECT_NE(Log().find(c.line, before), std::string::npos) << c.line;
    }
    EXPECT_EQ(m_menu.GetPageCount(), 1u);
    // One required argument is null in each of these three calls: the name, the background file,
    // then the surface.
    EXPECT_FALSE(CPage().Create(nullptr, "b", m_core->GetFrameSurface(), "", "", &m_menu));
    EXPECT_FALSE(CPage().Create("P", nullptr, m_core->GetFrameSurface(), "", "", &m_menu));
    EXPECT_FALSE(CPage().Create("P", "b", nullptr, "", "", &m_menu));
}

// The new script takes over the old one's id, so anything holding that id still finds a script. An
// empty file name removes the script, and the page's id becomes -1.
TEST_F(MenuTest, ChangingThePageScriptKeepsItsIdAndAnEmptyOneDropsIt)
{
    StartMenu();
    CPage* page = AddPage("Main");
    const int32_t id = page->GetScriptId();
    m_menu.ChangeScriptPage("Main", "Scp\\Empty.scp");
    EXPECT_EQ(page->GetScriptId(), id);
    EXPECT_EQ(page->GetScriptFile(), "Scp\\Empty.scp");
    ASSERT_NE(m_core->GetScriptManager().FindScript(id), nullptr);
    m_menu.ChangeScriptPage("Main", "");
    EXPECT_EQ(page->GetScriptId(), -1);
    EXPECT_EQ(m_core->GetScriptManager().FindScript(id), nullptr);
}

// Escape is sent in three situations: with no active page, with an active page that has no script,
// and with a scripted page. Only the last leaves an action, and it waits in the script manager's
// queue instead of running at once.
TEST_F(MenuTest, EscapeReachesTheActivePageScriptAtTheEndOfTheFrame)
{
    StartMenu();
    m_menu.NotifyEscape();
    AddPage("Silent", "Scp\\Empty.scp", "");
    ASSERT_TRUE(Activate("Silent"));
    m_menu.NotifyEscape();
    EXPECT_TRUE(m_core->GetScriptManager().GetPendingActions().empty());
    CPage* main = AddPage("Main");
    ASSERT_TRUE(Activate("Main"));
    m_menu.NotifyEscape();
    const auto& actions = m_core->GetScriptManager().GetPendingActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].scriptId, main->GetScriptId());
    EXPECT_EQ(actions[0].name, "Keyboard");
    EXPECT_EQ(actions[0].action, "Esc");
}

TEST_F(MenuTest, ReleaseDeletesThePagesAndTheirItems)
{
    StartMenu();
    AddPage("Main");
    AddPage("Other");
    ASSERT_TRUE(Activate("Main"));
    m_menu.ReleaseScript();
    EXPECT_EQ(m_menu.GetPageCount(), 0u);
    EXPECT_EQ(m_menu.GetActivePage(), nullptr);
    EXPECT_EQ(ProbeCount(), 0u);
    EXPECT_EQ(m_menu.GetSoundManager(), nullptr);
    // Updating and drawing must still be possible after the release, with no active page and no
    // sound manager left.
    m_menu.Update(10);
    m_menu.Draw();
}

TEST_F(MenuTest, ScreenMusicIsAStreamFadedInThatPausesAndResumes)
{
    ASSERT_TRUE(Start());
    CScreen screen;
    ASSERT_TRUE(screen.Create("Title", "", "Snd\\Theme.ogg", 100.0f));
    CSoundManagerEx* sounds = screen.GetSoundManager();
    ASSERT_NE(sounds, nullptr);
    ASSERT_TRUE(sounds->HasSound("Music"));
    const CSound& music = *sounds->GetSounds().at("Music");
    EXPECT_TRUE(music.IsStreamed());
    EXPECT_EQ(music.GetCategory(), 2);
    EXPECT_EQ(sounds->GetFadeCount(), 1u) << "faded in";
    // The playing state is remembered rather than required to be true, and the resumed sound is
    // compared with it.
    const bool playing = sounds->IsSndPlaying("Music");
    screen.PauseSound("Music");
    EXPECT_FALSE(sounds->IsSndPlaying("Music"));
    EXPECT_EQ(sounds->GetFadeCount(), 0u) << "the fade is cancelled";
    // The volume is changed while the music is paused so that the next check proves something:
    // resuming puts it back from 30 to 100.
    sounds->SetSoundVolume("Music", 30);
    screen.ResumeSound("Music");
    EXPECT_EQ(sounds->GetSoundVolume("Music"), 100);
    EXPECT_EQ(sounds->IsSndPlaying("Music"), playing) << "playing again as it was made";
    // Pausing or resuming a sound that does not exist is ignored and must not create an entry for
    // it.
    screen.PauseSound("Absent");
    screen.ResumeSound("Absent");
    EXPECT_FALSE(sounds->HasSound("Absent"));

    CScreen none;
    ASSERT_TRUE(none.Create("None", "", "", 100.0f));
    EXPECT_FALSE(none.GetSoundManager()->HasSound("Music"));
}

TEST_F(MenuTest, TheScreenSoundManagerIsRegisteredWhileItLives)
{
    ASSERT_TRUE(Start());
    auto screen = std::make_unique<CScreen>();
    ASSERT_TRUE(screen->Create("Title", "", "", 100.0f));
    CSoundManagerEx* sounds = screen->GetSoundManager();
    // Unregistering answers true only if the manager was registered, so this call is the test
    // itself. It is registered again straight away, so that ReleaseScript is what removes it
    // later.
    EXPECT_TRUE(m_core->UnRegisterSoundManager(sounds));
    m_core->RegisterSoundManager(sounds);
    screen->ReleaseScript();
    EXPECT_EQ(screen->GetSoundManager(), nullptr);
    EXPECT_FALSE(m_core->UnRegisterSoundManager(sounds)) << "released managers leave the core";
}

} // namespace
