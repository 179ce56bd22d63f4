// Script functions of the menu screen, its pages and the game's screens.
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/LinkTextItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"
#include "ui/TxtItem.h"
#include "ui/VerticalSliderItem.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// Serves the menu screen, which scripts name in two ways: by text, resolved through MenuByName, or
// by a menu handed over directly. From there the path runs through FindPage to FindItem, which
// also checks the item's class, so a missing menu, page or item ends as one null pointer. New
// pages are built here and then given to the menu, and pictures are rebuilt in place. Calls that
// start or stop a puzzle go to the core instead and answer 0 whatever happens.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// The menu screen when its name is exactly menuName.
CMenu* MenuByName(const char* menuName)
{
    CScriptCore* core = Core();
    CMenu* menu = core ? core->GetMenu() : nullptr;
    return menu && menuName && menu->GetName() == menuName ? menu : nullptr;
}

// Accepts a null menu so that MenuByName's result can be passed in without a test.
CPage* FindPage(CMenu* menu, const char* page) { return menu ? menu->FindPagePtr(page) : nullptr; }

// The item of a page; the menu and the page log what they miss.
template <typename Item = CItem>
Item* FindItem(CMenu* menu, const char* page, const char* item)
{
    // A null menu or page falls through to a null item. The cast makes an item of the wrong class
    // count as missing, and with the default CItem any class is accepted.
    CPage* found = FindPage(menu, page);
    return found ? dynamic_cast<Item*>(found->FindItemPtr(item)) : nullptr;
}

// The name of the small picture: the last four characters (the extension)
// become "_S.jpg"; none for a name shorter than its extension.
std::optional<std::string> SmallPictureName(const char* file)
{
    constexpr size_t kExtension = 4;
    const size_t length = std::strlen(file);
    if (length < kExtension)
        return std::nullopt;
    // "door.jpg" becomes "door_S.jpg". Four characters are cut whatever they are, so "photo.jpeg"
    // becomes "photo._S.jpg", with its dot left in place.
    return std::string(file, length - kExtension) + "_S.jpg";
}

}  // namespace

CMenu* CScriptFunction::GetMenuPtr()
{
    CScriptCore* core = Core();
    return core ? core->GetMenu() : nullptr;
}

int32_t CScriptFunction::GetCurScript()
{
    CScriptCore* core = Core();
    if (!core)
        return -1;
    int32_t id = -1;
    // The open screen's interface has priority, and the menu's script is the answer only when the
    // core reports no such interface.
    if (core->GetScreenInterfaceScriptId(id))
        return id;
    const CMenu* menu = core->GetMenu();
    return menu ? menu->GetScriptId() : -1;
}

std::string CScriptFunction::GetPuzzle()
{
    CScriptCore* core = Core();
    const char* name = core ? core->GetCurScreenName() : nullptr;
    // The core may give a null name, and building a std::string from null is not allowed, so null
    // becomes an empty string.
    return name ? name : "";
}

int32_t CScriptFunction::DisplayMenu(int32_t flag)
{
    CScriptCore* core = Core();
    if (!core) {
        LogMessage("Erreur ( DisplayMenu ) : Erreur pointeur de jeu invalide !");
        return -1;
    }
    // Only a flag of 1 shows the menu; any other value hides it.
    core->SetMenuShown(flag == 1);
    return 0;
}

int32_t CScriptFunction::ActivatePage(AnyMenu menu, const char* page)
{
    return menu.menu && menu.menu->ActivePage(page) ? 0 : -1;
}

int32_t CScriptFunction::SetTxtTxtItem(const char* menu, const char* page, const char* item, const char* text)
{
    CTxtItem* found = FindItem<CTxtItem>(MenuByName(menu), page, item);
    if (!found)
        return -1;
    // Null text empties the item instead of failing, so -1 from this call means that the item was
    // not found.
    found->SetText(text ? text : "");
    return 0;
}

int32_t CScriptFunction::SetLinkTextLevel(AnyMenu menu, const char* page, const char* item, int32_t level)
{
    CLinkTextItem* links = FindItem<CLinkTextItem>(menu.menu, page, item);
    if (!links)
        return -1;
    // The level comes from the script as a whole number, so fractional scroll positions cannot be
    // set this way.
    links->SetScrollLevel(float(level));
    return 0;
}

// Failure is -1.0, which a script should test before using the value as a position.
double CScriptFunction::GetSliderLevel(AnyMenu menu, const char* page, const char* item)
{
    const CVerticalSliderItem* slider = FindItem<CVerticalSliderItem>(menu.menu, page, item);
    return slider ? slider->GetValue() : -1.0;
}

int32_t CScriptFunction::SetSliderLevel(AnyMenu menu, const char* page, const char* item, float value)
{
    CVerticalSliderItem* slider = FindItem<CVerticalSliderItem>(menu.menu, page, item);
    if (!slider)
        return -1;
    slider->SetLevel(value);
    return 0;
}

// The flag must be exactly 1 to enable, and the same holds for visibility in ShowItemMenu.
int32_t CScriptFunction::EnableItemMenu(const char* menu, const char* page, const char* item, int32_t flag)
{
    CItem* found = FindItem(MenuByName(menu), page, item);
    if (!found)
        return -1;
    found->Enable(flag == 1);
    return 0;
}

int32_t CScriptFunction::ShowItemMenu(const char* menu, const char* page, const char* item, int32_t flag)
{
    CItem* found = FindItem(MenuByName(menu), page, item);
    if (!found)
        return -1;
    found->SetVisible(flag == 1);
    return 0;
}

void CScriptFunction::ShowItemGame() {}

int32_t CScriptFunction::ChangeScriptPage(AnyMenu menu, const char* page, const char* scriptFile)
{
    if (!menu.menu)
        return -1;
    // The result says only that a menu was given; whether the page took the new script is not
    // reported.
    menu.menu->ChangeScriptPage(page, scriptFile);
    return 0;
}

// -1 stands for a missing menu or page, or is simply the script id the page holds.
int32_t CScriptFunction::GetScriptPage(AnyMenu menu, const char* page)
{
    const CPage* found = FindPage(menu.menu, page);
    return found ? found->GetScriptId() : -1;
}

int32_t CScriptFunction::ChangeImageItem(const char* menu, const char* page, const char* item, const char* file,
                                         int32_t small)
{
    CScriptCore* core = Core();
    CJpegItem* picture = FindItem<CJpegItem>(MenuByName(menu), page, item);
    // All tests, including the one on the small name below, come before Release, so a refused call
    // leaves the present picture untouched.
    if (!core || !picture || !file)
        return -1;
    std::string name = file;
    // Only 1 asks for the small picture; with any other value the file name is used as given.
    if (small == 1) {
        const std::optional<std::string> smallName = SmallPictureName(file);
        if (!smallName)
            return -1;
        name = *smallName;
    }
    // Name, position and size are copied out before Release, because Create needs them to rebuild
    // the item under the same name and in the same place. The name has to be an own string, as its
    // characters are passed to Create after the item has been released.
    const std::string itemName = picture->GetName();
    const float x = picture->GetX(), y = picture->GetY();
    const float width = picture->GetWidth(), height = picture->GetHeight();
    picture->Release();
    // Once this point is reached the old picture has been released, so -1 here does not mean that
    // it is still in place.
    return picture->Create(itemName.c_str(), name.c_str(), core->GetFrameSurface(), x, y, width, height) ? 0 : -1;
}

int32_t CScriptFunction::AddItemMenu(CMenu* menu, const char* page, const char* item)
{
    CScriptCore* core = Core();
    CItem* found = core && item ? core->FindItem(item) : nullptr;
    CPage* target = FindPage(menu, page);
    // The page lists the item under the same name that found it in the core, so later page
    // searches use that name too.
    return target && target->AddItem(item, found) ? 0 : -1;
}

CPage* CScriptFunction::CreatePageMenu(AnyMenu menu, const char* page, const char* background,
                                       const char* builderFile, const char* scriptFile)
{
    CScriptCore* core = Core();
    if (!menu.menu || !core)
        return nullptr;
    // With nothrow, lack of memory gives null and the function returns null, instead of an
    // exception passing through the script call.
    std::unique_ptr<CPage> made(new (std::nothrow) CPage);
    if (!made || !made->Create(page, background, core->GetFrameSurface(), builderFile, scriptFile, menu.menu))
        return nullptr;
    // The raw pointer is taken while the unique_ptr still owns the page, because release() may
    // only follow a successful AddPage. Releasing earlier would leak a page that the menu refused.
    CPage* added = made.get();
    if (!menu.menu->AddPage(page, added))
        return nullptr;  // the page and its script go with made
    made.release();
    return added;
}

// Reloads the page in place, so pointers to the page itself stay valid.
int32_t CScriptFunction::RefreshPage(AnyMenu menu, const char* page)
{
    CPage* found = FindPage(menu.menu, page);
    if (!found)
        return -1;
    found->Reload();
    return 0;
}

// Always answers 0, even for a null name or without a core, so a script cannot learn from it
// whether the screen opened.
int32_t CScriptFunction::StartPuzzle(const char* screen)
{
    CScriptCore* core = Core();
    if (core && screen)
        core->CreateInterface(screen);
    return 0;
}

// Asks the core for CloseScreen, not for the CloseScreenNow behind StopPuzzleIm.
int32_t CScriptFunction::StopPuzzle()
{
    if (CScriptCore* core = Core())
        core->CloseScreen();
    return 0;
}
