// The script functions that make interface items.
#include "script/ScriptFunction.h"

#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "ui/ButtonItem.h"
#include "ui/JpegItem.h"
#include "ui/LstBoxItem.h"
#include "ui/SaveItem.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/TgaItem.h"
#include "ui/VerticalSliderItem.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

// Pairs a word that scripts write with the number handed to the core for it.
struct AlignWord {
    const char* word;
    int32_t value;
};

// HA_DEFAULT has a value of its own, 4, apart from HA_LEFT.
const AlignWord kHorizontalWords[] = {
    {"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3},
};
// Here the default shares 0 with VA_TOP, so the two words have the same effect.
const AlignWord kVerticalWords[] = {
    {"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3},
};

// Looks for an exact match, case included. The optional is needed because 0 is a valid value: it
// keeps "HA_LEFT" apart from an unknown or null word, which gives nothing.
template <size_t N>
std::optional<int32_t> FindWord(const AlignWord (&words)[N], const char* word)
{
    if (!word)
        return std::nullopt;
    for (const AlignWord& entry : words)
        if (std::strcmp(entry.word, word) == 0)
            return entry.value;
    return std::nullopt;
}

// Each component keeps its low byte, so a value out of range cannot spill
// into its neighbours.
uint32_t OpaqueColour(int32_t red, int32_t green, int32_t blue)
{
    // Alpha is always 255. Red 255, green 128 and blue 0 give 0xFFFF8000; a component of 256
    // counts as 0 and one of -1 as 255.
    return 0xFF000000u | (uint32_t(red) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(blue) & 0xFF);
}

CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// A new item of the script's, or none when memory runs out.
template <typename Item>
std::unique_ptr<Item> NewItem()
{
    // The nothrow form gives null instead of throwing when the allocation fails, so callers test
    // the pointer before they use it.
    return std::unique_ptr<Item>(new (std::nothrow) Item);
}

// A made item joins the core's global items; none when the core refuses it.
CItem* Register(CScriptCore& core, std::unique_ptr<CItem> item)
{
    if (!item || !core.AddItem(item.get()))
        return nullptr;
    // Ownership is let go only after the core has accepted the item. On the refusal above the
    // unique_ptr still holds it and destroys it on return.
    return item.release();
}

// Gives null for a null name, an absent core, an unknown item or an item of another type, so one
// test in the caller is enough.
template <typename Item>
Item* Find(const char* name)
{
    CScriptCore* core = Core();
    return core && name ? dynamic_cast<Item*>(core->FindItem(name)) : nullptr;
}

// Callers narrow the font to uint8_t after this test; without it 256 would wrap to font 0.
bool IsFont(int32_t font) { return font >= 0 && font <= 255; }

// The list box's look when a script makes it.
constexpr float kListLineHeight = 0.0333f;
// Read in the layout of OpaqueColour, these are opaque white for active, black for inactive, a
// dark grey of 50 in each component for disabled, and white for focus.
constexpr uint32_t kListActive = 0xFFFFFFFFu;
constexpr uint32_t kListInactive = 0xFF000000u;
constexpr uint32_t kListDisabled = 0xFF323232u;
constexpr uint32_t kListFocus = 0xFFFFFFFFu;
// Its background advances one frame a second.
constexpr int32_t kListBackgroundPeriod = 1000;

}  // namespace

// Both alignment words must be known, otherwise no item is made. The core builds the item itself,
// so nothing is registered here.
CItem* CScriptFunction::CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y,
                                       float width, float height, int32_t red, int32_t green, int32_t blue,
                                       const char* horizontal, const char* vertical)
{
    const std::optional<int32_t> horizontalAlign = FindWord(kHorizontalWords, horizontal);
    const std::optional<int32_t> verticalAlign = FindWord(kVerticalWords, vertical);
    CScriptManager* manager = GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    if (!horizontalAlign || !verticalAlign || !core)
        return nullptr;
    return core->CreateTextItem(name, stringId, font, x, y, width, height, OpaqueColour(red, green, blue),
                                *horizontalAlign, *verticalAlign);
}

CItem* CScriptFunction::CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y,
                                      int32_t)
{
    CScriptManager* manager = GetManager();
    CScriptCore* core = manager ? manager->GetCore() : nullptr;
    return core ? core->CreateSprItem(name, file, framePeriod, x, y) : nullptr;
}

// Builds the list first, then gives it a background and a scroll bar, and registers it last. Any
// early return destroys the unfinished list through its unique_ptr.
CItem* CScriptFunction::CreateLstBoxItem(const char* name, const char* scrollBarSprite, int32_t font, float x, float y,
                                         float width, float height)
{
    CScriptCore* core = Core();
    auto list = NewItem<CLstBoxItem>();
    if (!core || !list || !IsFont(font) ||
        !list->Create(name, x, y, width, height, uint8_t(font), kListLineHeight, kListActive, kListInactive,
                      kListDisabled, -1, kListFocus))
        return nullptr;
    // The background is optional: if its allocation fails, the list is made without one.
    // FitToBackground comes after the sprite is handed over because it works from that sprite.
    if (auto background = NewItem<CSprItem>()) {
        background->Create("lstspr", scrollBarSprite, kListBackgroundPeriod, 0.1f, 0.1f, 800, 600, 0, false);
        list->SetBackgroundSprite(background.release());
        list->FitToBackground();
    }
    list->SetMargins(0.037546933f, 0.033388983f, 0.068836048f, 0.033388983f);
    if (auto bar = NewItem<CSliderItem>()) {
        bar->Create("ScrollBar", 0.1f, 0.15826377f, 0.027534418f, 0.58430719f, "Spr\\Test_ButtonUp.spr",
                    "Spr\\Test_ButtonDown.spr", "Spr\\Test_Slider.spr");
        // release() hands the bar to the list, so this function no longer deletes it. As with the
        // background, a failed allocation only leaves the list without a bar.
        list->SetScrollBar(bar.release());
    }
    return Register(*core, std::move(list));
}

// A text id of -1 makes a button without a label. The font must be in range even then.
CItem* CScriptFunction::CreateButtonItem(const char* name, const char* sprite, int32_t textId, int32_t font, float gap,
                                         float x, float y, float textOffset, int32_t referenceWidth,
                                         int32_t referenceHeight)
{
    CScriptCore* core = Core();
    auto button = NewItem<CButtonItem>();
    if (!core || !button || !IsFont(font))
        return nullptr;
    const std::string text = textId == -1 ? std::string() : core->GetString(uint32_t(textId));
    // No label is passed as null, not as an empty string. The label pointer looks into text, a
    // local that stays alive throughout this call.
    if (!button->Create(name, sprite, textId == -1 ? nullptr : text.c_str(), uint8_t(font), gap, x, y,
                        referenceWidth, referenceHeight, textOffset, CButtonItem::kLabelRight))
        return nullptr;
    return Register(*core, std::move(button));
}

CItem* CScriptFunction::CreateVerticalSliderItem(const char* name, const char* sprite, float x, float y, float width,
                                                 float height)
{
    CScriptCore* core = Core();
    auto slider = NewItem<CVerticalSliderItem>();
    if (!core || !slider || !slider->Create(name, sprite, x, y, width, height))
        return nullptr;
    return Register(*core, std::move(slider));
}

CItem* CScriptFunction::CreateSaveItem(const char* name, float x, float y)
{
    CScriptCore* core = Core();
    auto save = NewItem<CSaveItem>();
    if (!core || !save || !save->Create(name, x, y))
        return nullptr;
    return Register(*core, std::move(save));
}

CItem* CScriptFunction::CreateJpegItem(const char* name, const char* file, float x, float y, float width,
                                       float height)
{
    CScriptCore* core = Core();
    auto picture = NewItem<CJpegItem>();
    if (!core || !picture)
        return nullptr;
    // The given size is used only when both width and height are non-zero. With 0.5 and 0, for
    // instance, the form without a size is called and the 0.5 is ignored.
    const bool created = width != 0.0f && height != 0.0f
                             ? picture->Create(name, file, core->GetFrameSurface(), x, y, width, height)
                             : picture->Create(name, file, core->GetFrameSurface(), x, y);
    return created ? Register(*core, std::move(picture)) : nullptr;
}

CItem* CScriptFunction::CreateTgaItem(const char* name, const char* file, float x, float y, int32_t red,
                                      int32_t green, int32_t blue)
{
    CScriptCore* core = Core();
    auto picture = NewItem<CTgaItem>();
    // The colour is always opaque, since a script supplies only red, green and blue.
    const uint32_t colour = OpaqueColour(red, green, blue);
    if (!core || !picture || !picture->Create(name, file, core->GetFrameSurface(), x, y, colour))
        return nullptr;
    return Register(*core, std::move(picture));
}

int32_t CScriptFunction::SetColorTxtButtonItem(const char* name, int32_t red1, int32_t green1, int32_t blue1,
                                               int32_t red2, int32_t green2, int32_t blue2, int32_t red3,
                                               int32_t green3, int32_t blue3)
{
    // The lookup asks for the base class, so it accepts every kind of button derived from it, not
    // just those made by CreateButtonItem.
    CButtonBase* button = Find<CButtonBase>(name);
    if (!button)
        return -1;
    button->SetColors(OpaqueColour(red1, green1, blue1), OpaqueColour(red2, green2, blue2),
                      OpaqueColour(red3, green3, blue3));
    return 0;
}

int32_t CScriptFunction::ClearLstLines(const char* name)
{
    CLstBoxItem* list = Find<CLstBoxItem>(name);
    if (!list)
        return -1;
    list->ClearLines();
    return 0;
}

// Answers -1 when there is no such list; otherwise the list's own selection value is passed
// through.
int32_t CScriptFunction::GetLstPos(const char* name)
{
    const CLstBoxItem* list = Find<CLstBoxItem>(name);
    return list ? list->GetSelection() : -1;
}

int32_t CScriptFunction::AddLstLine(const char* name, const char* text)
{
    CLstBoxItem* list = Find<CLstBoxItem>(name);
    // The list's own answer goes back to the script; -1 is added here for a missing list or a null
    // text.
    return list && text ? list->AddLine(text) : -1;
}

// The line is handed to the list as given, without a range test here, and 0 says only that the
// list was found.
int32_t CScriptFunction::SetLstPos(const char* name, int32_t line)
{
    CLstBoxItem* list = Find<CLstBoxItem>(name);
    if (!list)
        return -1;
    list->SetLstPos(line);
    return 0;
}
