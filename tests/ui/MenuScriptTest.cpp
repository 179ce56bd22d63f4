// The menu screen, its pages and the game's screens as scripts reach them.
#include "tests/ui/ScreenFixture.h"

#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"
#include "tests/support/JP6Writer.h"
#include "tests/support/SpriteWriter.h"
#include "ui/JpegItem.h"
#include "ui/LinkTextItem.h"
#include "ui/Page.h"
#include "ui/TxtItem.h"
#include "ui/VerticalSliderItem.h"

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Jpeg(int32_t width, int32_t height)
{
    // Three bytes of the same grey for each pixel; only the size of the picture matters to these
    // tests.
    return EncodeJpegFace(std::vector<uint8_t>(size_t(width * height * 3), 0x80), width, height);
}

// The menu "Menu" built from its script: the page "Main" (a title, a
// picture and a slider, made by its builder) and the page "Empty".
class MenuScriptTest : public ScreenTest {
protected:
    // The three pictures differ in size, so a width of 32 or 8 tells which file an item shows. A
    // path passes through two rounds of escaping, C++ and then Lua, so four backslashes here reach
    // the game as one.
    MenuScriptTest()
    {
        AddData("Gfx/Back.jpg", Jpeg(16, 12));
        AddData("Gfx/Pic.jpg", Jpeg(32, 24));
        AddData("Gfx/Pic_S.jpg", Jpeg(8, 6));
        CSpriteWriter knob = CSpriteWriter::Sprite();
        knob.AddFrame(SpriteImage::Filled(32, 24, 0xFF00FF00));
        AddData("Spr/Knob.spr", knob.Build());
        AddData("Scp/BUILDMENU.scp",
                "BUILDMENU = {}\n"
                "function BUILDMENU.Initialize()\n"
                "  MAIN_PAGE = CreatePageMenu(GetMenuPtr(), 'Main', 'Gfx\\\\Back.jpg', 'Scp\\\\BuildMain.scp',"
                " 'Scp\\\\Main.scp')\n"
                "  CreatePageMenu(GetMenuPtr(), 'Empty', 'Gfx\\\\Back.jpg', '', '')\n"
                "end\n");
        // The builder makes an item and then adds it to the page by name. "Nothing" is never made,
        // and adding it all the same leaves an empty fourth entry on the page.
        AddData("Scp/BuildMain.scp",
                "BUILDMAIN = {}\n"
                "function BUILDMAIN.Initialize()\n"
                "  local menu = GetMenuPtr()\n"
                "  CreateTextItem('Title', -1, 0, 0.1, 0.1, 0.3, 0.05, 255, 255, 255, 'HA_LEFT', 'VA_TOP')\n"
                "  AddItemMenu(menu, 'Main', 'Title')\n"
                "  CreateJpegItem('Picture', 'Gfx\\\\Pic.jpg', 0.5, 0.5, 0.25, 0.25)\n"
                "  AddItemMenu(menu, 'Main', 'Picture')\n"
                "  CreateVerticalSliderItem('Volume', 'Spr\\\\Knob.spr', 0.8, 0.2, 0.05, 0.5)\n"
                "  AddItemMenu(menu, 'Main', 'Volume')\n"
                "  AddItemMenu(menu, 'Main', 'Nothing')\n"
                "end\n");
        AddData("Scp/Main.scp", "MAIN = {}\nfunction MAIN.Initialize() end\n");
        // OTHERS counts how often this script was initialised, starting from nil.
        AddData("Scp/Other.scp", "OTHER = {}\nfunction OTHER.Initialize() OTHERS = (OTHERS or 0) + 1 end\n");
    }

    // Comes first in a test: the menu can only be built once the core has started. Tests that
    // measure text ask for the game's fonts.
    void StartMenu(bool gameFonts = false)
    {
        ASSERT_TRUE(Start(gameFonts));
        ASSERT_TRUE(m_core->BuildMenu()) << Log();
        ASSERT_NE(m_core->GetMenu(), nullptr);
    }


    CPage* Page(const char* name) const { return m_core->GetMenu()->FindPagePtr(name); }
};

TEST_F(MenuScriptTest, TheMenuScreenIsFoundByValueAndByItsExactName)
{
    StartMenu();
    // The comparison gives a boolean, and "and 1" turns a true one into the 1 that is compared
    // here.
    EXPECT_EQ(Run("r = GetMenuPtr() == GetMenuPtr() and 1"), "1") << "one menu, one value";
    EXPECT_EQ(Run("r = GetScriptPage(GetMenuPtr(), 'Main')"), std::to_string(Page("Main")->GetScriptId()));
    EXPECT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    ASSERT_TRUE(Page("Main")->IsActive());
    // The menu's name must match to the letter: another case or a trailing blank is already
    // another menu.
    const struct {
        const char* menu;
        const char* answer;
    } kNames[] = {{"Menu", "0"}, {"menu", "-1"}, {"MENU", "-1"}, {"Menu ", "-1"}, {"Credits", "-1"}};
    for (const auto& c : kNames)
        EXPECT_EQ(Run(std::string("r = SetTxtTxtItem('") + c.menu + "', 'Main', 'Title', 'Welcome')"), c.answer)
            << c.menu;
    EXPECT_EQ(static_cast<CTxtItem*>(m_core->FindItem("Title"))->GetText(), "Welcome");
    EXPECT_EQ(Run("r = SetTxtTxtItem('Menu', 'Main', 'Title', nil)"), "0");
    EXPECT_EQ(static_cast<CTxtItem*>(m_core->FindItem("Title"))->GetText(), " ") << "nil shows a blank";
    EXPECT_EQ(Run("r = SetTxtTxtItem('Menu', 'Main', 'Picture', 'x')"), "-1") << "not a text item";

    EXPECT_EQ(Run("r = EnableItemMenu('Menu', 'Main', 'Title', 2)"), "0");
    EXPECT_FALSE(m_core->FindItem("Title")->IsEnabled()) << "only 1 counts as on";
    EXPECT_EQ(Run("r = ShowItemMenu('Menu', 'Main', 'Title', 0)"), "0");
    EXPECT_FALSE(m_core->FindItem("Title")->IsVisible());
    EXPECT_EQ(Run("r = ShowItemMenu('Menu', 'Main', 'Nowhere', 1)"), "-1");
    EXPECT_EQ(Run("r = EnableItemMenu('Menu', 'Gone', 'Title', 1)"), "-1");
    // Called without arguments; the 0 comes back only if the call raises no error.
    EXPECT_EQ(Run("ShowItemGame() r = 0"), "0");
    // The two failed look-ups above, of an item and of a page, each leave their own message in the
    // log.
    EXPECT_NE(Log().find("Erreur( CPage \\ FindItemPtr ) : Erreur item Nowhere introuvable !"), std::string::npos);
    EXPECT_NE(Log().find("Erreur( CMenu \\ FindPagePtr ) : Erreur page Gone inexistant !"), std::string::npos);
}

TEST_F(MenuScriptTest, AnythingButALiveMenuAnswersAsNoMenu)
{
    StartMenu();
    // With the page active and its items built, a -1 below can only come from the menu value.
    ASSERT_EQ(Run("ActivatePage(GetMenuPtr(), 'Main') r = 0"), "0");
    // Nil, an item's value and a menu value that outlived its menu.
    Run("ITEM = CreateTextItem('Loose', -1, 0, 0, 0, 0.1, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP')");
    const char* kMenus[] = {"nil", "ITEM"};
    // The % stands for the menu argument and is replaced by each entry of kMenus in turn.
    const char* kCalls[] = {
        "ActivatePage(%, 'Main')",          "GetSliderLevel(%, 'Main', 'Volume')",
        "SetSliderLevel(%, 'Main', 'Volume', 5)", "ChangeScriptPage(%, 'Main', 'Scp\\\\Other.scp')",
        "GetScriptPage(%, 'Main')",          "RefreshPage(%, 'Main')",
        "SetLinkTextLevel(%, 'Main', 'Title', 50)",
    };
    for (const char* menu : kMenus)
        for (std::string call : kCalls) {
            call.replace(call.find('%'), 1, menu);
            EXPECT_EQ(Run("r = " + call), "-1") << call;
        }
    EXPECT_EQ(Run("r = CreatePageMenu(ITEM, 'Extra', 'Gfx\\\\Back.jpg', '', '')"), "nil");
    EXPECT_EQ(Run("r = AddItemMenu(nil, 'Main', 'Loose')"), "-1");
    // An item's value raises a Lua error here, whereas nil is answered with -1. The search at
    // position 0 compares the beginning of the message alone and leaves its end open.
    EXPECT_EQ(Run("r = AddItemMenu(ITEM, 'Main', 'Loose')").rfind("error: error in function 'AddItemMenu'", 0), 0u)
        << "AddItemMenu takes a menu value only";
    EXPECT_TRUE(Page("Main")->IsActive());

    // Values kept after their menu or page went read as absent.
    lua_State* L = m_core->GetScriptManager().GetLuaState();
    {
        // This menu lives only until the end of the block, while OTHER_MENU keeps its value. The
        // same call makes a page inside the block and gives nil after it.
        CMenu other;
        ASSERT_TRUE(other.Create("Other", "", "", 100.0f));
        PushScriptObject(L, &other, "CMenu");
        lua_setglobal(L, "OTHER_MENU");
        EXPECT_EQ(Run("r = CreatePageMenu(OTHER_MENU, 'Late', 'Gfx\\\\Back.jpg', '', '')"), "userdata");
    }
    EXPECT_EQ(Run("r = CreatePageMenu(OTHER_MENU, 'Later', 'Gfx\\\\Back.jpg', '', '')"), "nil");
    EXPECT_EQ(Run("r = GetScriptPage(OTHER_MENU, 'Late')"), "-1");
    Run("OLD_PAGE = MAIN_PAGE");
    // Destroys the pages, so the page value copied to OLD_PAGE must now read as null instead of
    // leading to freed memory.
    m_core->GetMenu()->ReleaseScript();
    lua_getglobal(L, "OLD_PAGE");
    // The accepted type names, ended by a null pointer.
    const char* const pageTypes[] = {"CPage", "const CPage", nullptr};
    EXPECT_EQ(ToScriptObject(L, -1, pageTypes), nullptr);
    // Takes the global pushed above off again, so the Lua stack is left as it was.
    lua_pop(L, 1);
    EXPECT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "-1") << "the released menu has no pages";
}

TEST_F(MenuScriptTest, PagesAreMadeOnceByNameAndTheirItemsByTheBuilder)
{
    StartMenu();
    CMenu& menu = *m_core->GetMenu();
    EXPECT_EQ(menu.GetPageCount(), 2u);
    EXPECT_EQ(Run("r = MAIN_PAGE"), "userdata");
    // A second page of a taken name goes with its script.
    const int32_t refusedId = CScriptManager::NewScriptId() + 1;
    EXPECT_EQ(Run("r = CreatePageMenu(GetMenuPtr(), 'Main', 'Gfx\\\\Back.jpg', '', 'Scp\\\\Main.scp')"), "nil");
    EXPECT_EQ(m_core->GetScriptManager().FindScript(refusedId), nullptr);
    EXPECT_EQ(menu.GetPageCount(), 2u);
    EXPECT_NE(Log().find("Erreur( CMenu \\ AddPage ) : Erreur page existant !"), std::string::npos);

    ASSERT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    CPage& main = *Page("Main");
    // Title, Picture, Volume and the empty entry left by "Nothing".
    ASSERT_EQ(main.GetItemCount(), 4u);
    EXPECT_EQ(main.GetItem(3), nullptr) << "a missing item is an entry every loop skips";
    EXPECT_EQ(Run("r = AddItemMenu(GetMenuPtr(), 'Main', 'Title')"), "-1") << "already on the page";
    // Runs both loops over the page with its null entry in place.
    menu.Update(10);
    menu.Draw();

    // Refreshing empties the page; it stays the active one.
    EXPECT_EQ(Run("r = RefreshPage(GetMenuPtr(), 'Main')"), "0");
    EXPECT_EQ(main.GetItemCount(), 0u);
    EXPECT_EQ(m_core->FindItem("Title"), nullptr);
    EXPECT_EQ(menu.GetActivePage(), &main);
    // Main is still the active page though it is empty, so the test goes to another page and back
    // to have the builder run again.
    EXPECT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Empty')"), "0");
    EXPECT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    EXPECT_EQ(main.GetItemCount(), 4u) << "built again";

    EXPECT_EQ(Run("r = ChangeScriptPage(GetMenuPtr(), 'Empty', 'Scp\\\\Other.scp')"), "0");
    // Changing the script ran its Initialize once, without the page being activated.
    EXPECT_EQ(LuaNumber("OTHERS"), 1.0);
    EXPECT_NE(Run("r = GetScriptPage(GetMenuPtr(), 'Empty')"), "-1");
    // An unknown page is answered with 0 here, unlike in the other calls, and the line below shows
    // that no such page was made.
    EXPECT_EQ(Run("r = ChangeScriptPage(GetMenuPtr(), 'Gone', 'Scp\\\\Other.scp')"), "0");
    EXPECT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Gone')"), "-1");
}

TEST_F(MenuScriptTest, SliderLevelsAreClampedAndTellTheScript)
{
    StartMenu();
    ASSERT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    auto* slider = dynamic_cast<CVerticalSliderItem*>(m_core->FindItem("Volume"));
    ASSERT_NE(slider, nullptr);
    // Nil is no menu, so notifying is refused even though the item exists.
    EXPECT_EQ(Run("r = SetNotifyItem('Volume', nil, 1)"), "-1");
    EXPECT_EQ(Run("r = SetScriptItem('Nowhere', 12)"), "-1");
    // 12 is the id that the slider's actions are addressed to, checked below in scriptId.
    EXPECT_EQ(Run("r = SetScriptItem('Volume', 12)"), "0");
    EXPECT_EQ(Run("r = SetNotifyItem('Volume', GetMenuPtr(), 1)"), "0");
    ASSERT_TRUE(slider->IsNotifying());
    EXPECT_EQ(Run("r = GetSliderLevel(GetMenuPtr(), 'Main', 'Volume')"), "100");
    // Levels are held between 0 and 100, so 250 is stored as 100 and -3 as 0, while 42.5 keeps its
    // fraction.
    const struct {
        const char* value;
        const char* stored;
    } kCases[] = {{"42.5", "42.5"}, {"250", "100"}, {"-3", "0"}};
    for (const auto& c : kCases) {
        // The actions pile up over the cases, so the count is taken anew each time. Setting a
        // level must add exactly one and reading it back none.
        const size_t before = m_core->GetScriptManager().GetPendingActions().size();
        EXPECT_EQ(Run(std::string("r = SetSliderLevel(GetMenuPtr(), 'Main', 'Volume', ") + c.value + ")"), "0");
        EXPECT_EQ(Run("r = GetSliderLevel(GetMenuPtr(), 'Main', 'Volume')"), c.stored) << c.value;
        const auto& actions = m_core->GetScriptManager().GetPendingActions();
        ASSERT_EQ(actions.size(), before + 1) << c.value;
        EXPECT_EQ(actions.back().scriptId, 12);
        EXPECT_EQ(actions.back().name, "Volume");
        EXPECT_EQ(actions.back().action, "Scroll");
    }
    EXPECT_EQ(Run("r = GetSliderLevel(GetMenuPtr(), 'Main', 'Title')"), "-1") << "not a slider";
    EXPECT_EQ(Run("r = SetSliderLevel(GetMenuPtr(), 'Main', 'Nowhere', 1)"), "-1");
}

// The offset is the level's share of what the text overflows the item by,
// both heights in pixels.
TEST_F(MenuScriptTest, LinkTextLevelsScrollByTheOverflowInPixels)
{
    StartMenu(true);
    ASSERT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    ASSERT_EQ(Run("r = CreateLinkTextItem('Links', 'one two three four five six seven eight nine ten eleven twelve"
                  " @3[down]', 0, 0.1, 0.1, 0.1, 0.05)"),
              "userdata")
        << Log();
    ASSERT_EQ(Run("r = AddItemMenu(GetMenuPtr(), 'Main', 'Links')"), "0");
    auto* links = dynamic_cast<CLinkTextItem*>(m_core->FindItem("Links"));
    ASSERT_NE(links, nullptr);
    // The item's height is given as a share of the screen and cut to whole pixels: 0.05 of 600
    // would be 30.
    const int32_t itemPixels = int32_t(0.05f * float(m_core->GetScreenHeight()));
    const int32_t overflow = links->GetTextHeight() - itemPixels;
    ASSERT_GT(overflow, 0) << "the text is taller than the item";
    // The level is not clamped. If the overflow were 100 pixels, level 50 would scroll by 50 and
    // level -20 by -20, which is the overflow divided by -5.
    const struct {
        int32_t level;
        int32_t offset;
    } kLevels[] = {{0, 0}, {100, overflow}, {50, overflow / 2}, {-20, -overflow / 5}};
    for (const auto& c : kLevels) {
        EXPECT_EQ(Run("r = SetLinkTextLevel(GetMenuPtr(), 'Main', 'Links', " + std::to_string(c.level) + ")"), "0");
        // One pixel of play allows for rounding on either side.
        EXPECT_NEAR(links->GetScrollOffset(), c.offset, 1) << c.level;
    }

    // In order: no such page, a page without the item, no such item, and an item that is not a
    // link text.
    const char* kMissing[] = {
        "SetLinkTextLevel(GetMenuPtr(), 'Gone', 'Links', 50)",
        "SetLinkTextLevel(GetMenuPtr(), 'Empty', 'Links', 50)",
        "SetLinkTextLevel(GetMenuPtr(), 'Main', 'Nowhere', 50)",
        "SetLinkTextLevel(GetMenuPtr(), 'Main', 'Title', 50)",
    };
    for (const char* call : kMissing)
        EXPECT_EQ(Run(std::string("r = ") + call), "-1") << call;
    EXPECT_NEAR(links->GetScrollOffset(), -overflow / 5, 1) << "a refused call leaves the item as it was";
}

TEST_F(MenuScriptTest, ThePictureOfAnItemIsReplacedAndTheSmallOneNamedInACopy)
{
    StartMenu();
    ASSERT_EQ(Run("r = ActivatePage(GetMenuPtr(), 'Main')"), "0");
    auto* picture = dynamic_cast<CJpegItem*>(m_core->FindItem("Picture"));
    ASSERT_NE(picture, nullptr);
    // Noted so that the new picture can be shown to take the same place.
    const float x = picture->GetX(), y = picture->GetY();
    ASSERT_EQ(picture->GetPictureWidth(), 32);
    // The 1 asks for the small picture: _S goes before the extension, so Pic.jpg becomes
    // Pic_S.jpg, which is 8 wide.
    EXPECT_EQ(Run("FILE = 'Gfx\\\\Pic.jpg' r = ChangeImageItem('Menu', 'Main', 'Picture', FILE, 1)"), "0");
    // Lua shares equal strings and expects them not to change, so writing the _S into the script's
    // own text would spoil it wherever it is used.
    EXPECT_EQ(Run("r = FILE"), "Gfx\\Pic.jpg") << "the script's string is left as it was";
    EXPECT_EQ(picture->GetPictureWidth(), 8) << "Pic_S.jpg";
    EXPECT_FLOAT_EQ(picture->GetX(), x);
    EXPECT_FLOAT_EQ(picture->GetY(), y);
    EXPECT_EQ(picture->GetName(), "Picture");
    EXPECT_EQ(Run("r = ChangeImageItem('Menu', 'Main', 'Picture', FILE, 0)"), "0");
    EXPECT_EQ(picture->GetPictureWidth(), 32);
    // "a.j" has three characters, fewer than the four of ".jpg", so there is no place for the _S.
    const struct {
        const char* call;
        const char* why;
    } kRefused[] = {
        {"ChangeImageItem('Menu', 'Main', 'Picture', 'a.j', 1)", "shorter than its extension"},
        {"ChangeImageItem('Menu', 'Main', 'Picture', nil, 0)", "no file"},
        {"ChangeImageItem('Menu', 'Main', 'Title', FILE, 0)", "not a picture"},
        {"ChangeImageItem('menu', 'Main', 'Picture', FILE, 0)", "another menu name"},
    };
    for (const auto& c : kRefused)
        EXPECT_EQ(Run(std::string("r = ") + c.call), "-1") << c.why;
    EXPECT_EQ(picture->GetPictureWidth(), 32) << "a refused change keeps the picture";
    EXPECT_EQ(Run("r = ChangeImageItem('Menu', 'Main', 'Picture', 'Gfx\\\\None.jpg', 0)"), "-1");
}

TEST_F(MenuScriptTest, MenusAreShownAndScreensOpenedThroughTheCore)
{
    // Only the core is started here, without StartMenu, because the first answers are those given
    // before a menu exists.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run("r = GetCurScript()"), "-1") << "neither a screen nor a menu";
    EXPECT_EQ(Run("r = GetMenuPtr()"), "nil");
    // The menu mode can be turned on although no menu has been built.
    EXPECT_EQ(Run("r = DisplayMenu(1)"), "0");
    EXPECT_TRUE(m_core->IsMenuMode());
    EXPECT_EQ(Run("r = DisplayMenu(2)"), "0");
    EXPECT_FALSE(m_core->IsMenuMode()) << "only 1 counts as on";
    ASSERT_TRUE(m_core->BuildMenu());
    EXPECT_EQ(Run("r = GetCurScript()"), std::to_string(m_core->GetMenu()->GetScriptId()));

    EXPECT_EQ(Run("r = GetPuzzle()"), "");
    // Lets the test core open screens and note their names in its list.
    m_core->openScreens = true;
    EXPECT_EQ(Run("r = StartPuzzle('Credits')"), "0");
    EXPECT_EQ(Run("r = StartPuzzle(nil)"), "0");
    // Nil was answered with 0 like the name before it, but it added no screen.
    EXPECT_EQ(m_core->screens, std::vector<std::string>{"Credits"});
    // GetPuzzle is asked only after the queue has run; the same goes for the stop below, which
    // takes effect through the queue as well.
    m_core->RunCommandQueue();
    EXPECT_EQ(Run("r = GetPuzzle()"), "Credits");
    // With a screen open its script comes before the menu's, which was the answer above.
    EXPECT_EQ(Run("r = GetCurScript()"), std::to_string(m_core->GetInterface()->GetScriptId()));
    EXPECT_EQ(Run("r = StopPuzzle()"), "0");
    m_core->RunCommandQueue();
    EXPECT_EQ(Run("r = GetPuzzle()"), "");
}

}  // namespace
