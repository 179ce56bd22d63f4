// Script functions of the link text items: texts whose links lead to
// encyclopedia cards.
#include "script/ScriptFunction.h"

#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "ui/LinkTextItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"

#include <memory>
#include <strings.h>

namespace {

// Creates text items with links, colours them and changes their text on behalf of scripts. A new
// item belongs to this code until the core accepts it as a global item; from then on later calls
// reach it by name through FindLinkText. SetLinkTxtItem takes another route, through the menu
// screen and one of its pages, for items that live there.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// Null also when the name belongs to an item of another class, so callers report a wrong type and
// an unknown name alike.
CLinkTextItem* FindLinkText(const char* name)
{
    CScriptCore* core = Core();
    return core && name ? dynamic_cast<CLinkTextItem*>(core->FindItem(name)) : nullptr;
}

// Opaque ARGB; a component above 255 (or below 0) counts as 255.
uint32_t ClampedColour(int32_t red, int32_t green, int32_t blue)
{
    // The cast turns a negative value into a huge unsigned one, so a single comparison covers both
    // ends of the range. Components 300, 128 and -1 give 0xFFFF80FF.
    const auto component = [](int32_t value) { return uint32_t(value) > 255u ? 255u : uint32_t(value); };
    return 0xFF000000u | component(red) << 16 | component(green) << 8 | component(blue);
}

}  // namespace

CItem* CScriptFunction::CreateLinkTextItem(const char* name, const char* text, int32_t font, float x, float y,
                                           float width, float height)
{
    CScriptCore* core = Core();
    // The font is later narrowed to eight bits, and without the range test font 256 would silently
    // become font 0.
    if (!core || !name || !text || font < 0 || font > 255)
        return nullptr;
    auto item = std::make_unique<CLinkTextItem>();
    if (!item->Create(name, text, uint8_t(font), x, y, width, height))
        return nullptr;
    // Until this succeeds the unique_ptr owns the item, so each early return deletes it.
    if (!core->AddGlobalItem(item.get()))
        return nullptr;
    // Ownership passes on here; the pointer returned to the script is only a reference to the
    // item.
    return item.release();
}

int32_t CScriptFunction::SetColorLinkTextItem(const char* item, int32_t red1, int32_t green1, int32_t blue1,
                                              int32_t red2, int32_t green2, int32_t blue2, int32_t red3,
                                              int32_t green3, int32_t blue3)
{
    CLinkTextItem* links = FindLinkText(item);
    if (!links)
        return -1;
    // Scripts choose three colours, and the fourth is fixed at zero, alpha included.
    links->SetColors(ClampedColour(red1, green1, blue1), ClampedColour(red2, green2, blue2),
                     ClampedColour(red3, green3, blue3), 0x00000000u);
    return 0;
}

int32_t CScriptFunction::SetMemoSelectionLinkTextItem(const char* item, int32_t flag)
{
    CLinkTextItem* links = FindLinkText(item);
    if (!links)
        return -1;
    links->SetMemoSelection(flag != 0);
    return 0;
}

int32_t CScriptFunction::SetLinkTxtItem(const char* menu, const char* page, const char* item, const char* text)
{
    CScriptCore* core = Core();
    CMenu* screen = core ? core->GetMenu() : nullptr;
    // The menu's name is matched without case, unlike the exact match of MenuByName among the menu
    // functions.
    if (!screen || !menu || !page || !item || !text || strcasecmp(screen->GetName().c_str(), menu) != 0)
        return -1;
    CPage* found = screen->FindPagePtr(page);
    // The page does the search, so an item of the same name elsewhere is not taken by mistake.
    auto* links = found ? dynamic_cast<CLinkTextItem*>(found->FindItemPtr(item)) : nullptr;
    if (!links)
        return -1;
    return links->SetLinkText(text, 3, 0) ? 0 : -1;
}
