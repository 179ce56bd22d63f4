/*
 * Builds, draws and takes down the workshop page that opens over the in-game interface. Create
 * mutes the 3D sound, makes the core items, lays out the widgets under m_root and borrows the HUD;
 * Release gives the HUD back, drops what was built and restores the volume. Positions are written
 * for a 1024x768 screen and become fractions when widgets and buttons are made. The widget map,
 * the cell map and the slot arrays hold plain pointers to children of the root, so they must be
 * emptied when those widgets go. SetSlot changes a slot's picture, name and tooltip together.
 */
#include "game/AtelierInterface.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "files/StringManager.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "game/Atelier.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "game/WorkshopWidgetName.h"
#include "platform/Clock.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/ButtonItem2.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <strings.h>

namespace {

constexpr float kReferenceWidth = 1024.0f;
constexpr float kReferenceHeight = 768.0f;

struct Rect {
    int32_t x, y, w, h;
};

// Where a tab sits on the reference screen, and which frame of the shared tab sprite it shows when
// selected and when not.
struct TabPlace {
    Rect rect;
    int32_t selectedFrame;
    int32_t otherFrame;
};

// Rows are in tab order and the frames come in pairs: tab n uses 2n when selected and 2n + 1
// otherwise. kTabFrames in the inventory page repeats these pairs for SelectTab, so both tables
// must change together. The tabs touch, each starting where the one before ends: 187 + 132 = 319.
const TabPlace kTabPlaces[5] = {
    {{187, 33, 132, 45}, 0, 1}, {{319, 34, 128, 44}, 2, 3}, {{447, 31, 127, 47}, 4, 5},
    {{574, 32, 126, 46}, 6, 7}, {{700, 31, 139, 47}, 8, 9},
};

// x and y are the sprite's centre on the reference screen, not an offset inside rect. For Menu
// they are the middle of the rect: 5 + 188 / 2 = 99 and 29 + 54 / 2 = 56. label and tooltip are
// string ids.
struct SideButton {
    const char* widget;
    Rect rect;
    const char* button;
    int32_t x, y;
    const char* sprite;
    int32_t label;
    int32_t tooltip;
};

// CreateLayout fetches the StoreAll row by its index, 6, so a new row must go after it or that
// index must change too.
const SideButton kSideButtons[] = {
    {"Menu", {5, 29, 188, 54}, "MenuButton", 99, 56, "spr\\I_atelier_bouton1.SPR", 70, -1},
    {"Bricolage", {6, 88, 183, 56}, "BricolageButton", 97, 116, "spr\\I_atelier_bouton2.SPR", 2955, -1},
    {"Noeuds", {5, 148, 187, 56}, "NoeudsButton", 98, 176, "spr\\I_atelier_bouton3.SPR", 3999, -1},
    {"Carte", {2, 252, 193, 52}, "CarteButton", 93, 278, "spr\\I_atelier_bouton4.SPR", 4000, -1},
    {"Enigme", {7, 305, 189, 52}, "EnigmeButton", 101, 331, "spr\\I_atelier_bouton5.SPR", 4001, -1},
    {"Objectifs", {7, 363, 189, 52}, "ObjectifsButton", 101, 389, "spr\\I_atelier_bouton6.SPR", 3780, -1},
    {"StoreAll", {848, 209, 174, 51}, "StoreAllButton", 935, 234, "SPR\\I_atelier_auto.spr", 1293, 1294},
};

// The caller owns the sprite until it releases it to the core or to a widget.
std::unique_ptr<CSprItem> LoadSprite(const char* name, const char* file, int32_t period, float referenceWidth,
                                     float referenceHeight, int32_t exportFlag = 0)
{
    auto sprite = std::make_unique<CSprItem>();
    // A sprite that cannot be read is kept without frames: the widget stays.
    sprite->Create(name, file, period, 0.0f, 0.0f, referenceWidth, referenceHeight, 0, exportFlag);
    sprite->SetName(name);
    return sprite;
}

void ShowFrame(CSprItem* sprite, int32_t frame)
{
    // A sprite without frames is left alone, since 0 > 0 fails even for frame 0. Only the upper
    // bound is tested, so frame must not be negative.
    if (sprite && sprite->GetFrameCount() > frame)
        sprite->SetCurrentFrame(frame);
}

// A page button: its sprite centred on (x, y) of the reference screen, its
// label (none for null) centred on the sprite, within the button's widget.
CButtonItem2* MakeButton(const char* name, const char* sprite, const char* label, int32_t x, int32_t y, uint8_t font,
                         int32_t scriptId)
{
    auto* button = new CButtonItem2;
    button->Create(name, float(x) / kReferenceWidth, float(y) / kReferenceHeight, sprite, label, font, -1.0f,
                   CButtonItem2::kCentred, 0, 0.0f, false, false, true);
    button->SetScriptId(scriptId);
    return button;
}

}  // namespace

CAtelierInterface::CAtelierInterface(uint32_t width, uint32_t height) : CInterface(width, height) {}

// Release returns at once if the page was never created or is already released, so an explicit
// Release followed by destruction is fine.
CAtelierInterface::~CAtelierInterface() { CAtelierInterface::Release(); }

CWorkshopInventory& CAtelierInterface::Inventory() const { return GetWorkshopInventory(); }

CCombiManager* CAtelierInterface::Combi() const { return GetWorkshopInventory().GetCombiManager(); }

uint32_t CAtelierInterface::Now() const { return Platform::TimeGetTime(); }

std::string CAtelierInterface::Text(int32_t stringId) const
{
    // Tested before the cast, which would turn -1 into 4294967295 and ask the string manager for
    // that id.
    if (stringId < 0)
        return {};
    return GetCore()->GetStringManager().GetString(uint32_t(stringId));
}

std::string CAtelierInterface::DescriptionOf(const std::string& object) const
{
    return Text(Inventory().GetObjectDescrId(object));
}

// Finds what was filed in m_widgets by name. Tabs, cells, holding slots and formula slots are kept
// in their own containers and are not filed there by CreateLayout.
CWidget* CAtelierInterface::GetNamedWidget(const char* name) const
{
    const auto found = m_widgets.find(name);
    return found == m_widgets.end() ? nullptr : found->second;
}

CWidget* CAtelierInterface::GetCellWidget(int32_t column, int32_t row) const
{
    const auto found = m_cells.find({column, row});
    return found == m_cells.end() ? nullptr : found->second;
}

// ---- Creation ----------------------------------------------------------------------

bool CAtelierInterface::Create(const char* scriptFile)
{
    // Read before the volume is set to 0, so that Release can put the player's value back.
    m_savedSfx3d = CSoundManagerEx::GetSfx3dVolume();
    GetCore()->SetVolumeSfx3d(0);
    CScriptFunction::LockWarp();
    // Set before the base class can fail: from here on the sound is muted and the warp locked, and
    // Release undoes both only when this flag is set.
    m_created = true;
    if (!CInterface::Create(scriptFile))
        return false;
    Inventory().SetWorkshopOpen(true);
    CreateCoreItems();
    CreateLayout();
    LendHud();
    CWorkshopInventory& inventory = Inventory();
    // Remembers what the hand held on arrival, so that leaving can tell whether it changed.
    inventory.SetHandAtOpening(inventory.GetHand().name);
    if (inventory.GetHandSprite())
        AttachObjectInHand();
    inventory.SetPreviousHandSerial(0);
    CScriptManager& scripts = GetCore()->GetScriptManager();
    if (m_scriptId != -1)
        scripts.InitializeScript(m_scriptId);
    RefreshHandDescription();
    RefreshUpDown();
    ClearHoverText();
    SetHintDelay(500);
    return m_scriptId == -1 || scripts.InitializeScript(m_scriptId);
}

// These items belong to the core rather than to a widget. The flag keeps a second call from adding
// them twice, and DestroyCoreItems clears it so that the page can be opened again.
void CAtelierInterface::CreateCoreItems()
{
    if (m_coreItemsMade)
        return;
    CCore& core = *GetCore();
    m_background = new CJpegItem;
    m_background->Create("JPG_AtelierFOND", "Jpg\\I_Atelier.jpg", nullptr, 0, 0);
    m_background->SetName("JPG_AtelierFOND");
    core.AddItem(m_background);
    m_unknown = LoadSprite("SPR_Unknown", "Spr\\I_Interrogation.spr", 0, kReferenceWidth, kReferenceHeight).release();
    core.AddItem(m_unknown);
    m_punct = LoadSprite("SPR_Punct", "Spr\\I_Formule.spr", 0, kReferenceWidth, kReferenceHeight).release();
    core.AddItem(m_punct);
    // The water takes the real screen size as its reference, while the other sprites here take
    // 1024x768.
    m_water = LoadSprite("Water", "SPR\\i_montage_mer.SPR", 66, float(core.GetScreenWidth()),
                         float(core.GetScreenHeight()))
                  .release();
    core.AddItem(m_water);
    m_coreItemsMade = true;
}

// Called through m_itemHolder when an item is deleted elsewhere. It compares addresses and forgets
// the pointer, so Draw and DestroyCoreItems do not touch a dead item.
void CAtelierInterface::LetGoOf(const CItem* item)
{
    if (m_background == item)
        m_background = nullptr;
    for (CSprItem** held : {&m_unknown, &m_punct, &m_water})
        if (*held == item)
            *held = nullptr;
    if (m_avatar == item)
        m_avatar = nullptr;
}

void CAtelierInterface::DestroyCoreItems()
{
    if (!m_coreItemsMade)
        return;
    CCore* core = CCore::FindInstance();
    // The list copies the four pointers before the loop starts, so a LetGoOf that clears a member
    // during DestroyItem does not disturb it. The core may already be gone at shutdown; the
    // pointers are then just dropped.
    for (CItem* item : {static_cast<CItem*>(m_background), static_cast<CItem*>(m_unknown),
                        static_cast<CItem*>(m_punct), static_cast<CItem*>(m_water)})
        if (core && item)
            core->DestroyItem(item);
    m_background = nullptr;
    m_unknown = m_punct = m_water = nullptr;
    m_coreItemsMade = false;
}

// Turns the rectangle into screen fractions: WVolet at 241, 439 lands at 241 / 1024 = 0.235 and
// 439 / 768 = 0.572. The child is handed over to the widget, and child may be null for a slot that
// is filled later.
CWidget* CAtelierInterface::AddWidget(const char* name, int32_t x, int32_t y, int32_t w, int32_t h,
                                      int32_t tooltip, CItem* child)
{
    auto* widget = new CWidget(name, float(x) / kReferenceWidth, float(y) / kReferenceHeight,
                               float(w) / kReferenceWidth, float(h) / kReferenceHeight, 0, tooltip, true, false);
    if (child)
        widget->SetItem(child);
    m_root->AddChild(widget, false);
    return widget;
}

void CAtelierInterface::CreateLayout()
{
    auto panel = LoadSprite("SPR_Volet", "Spr\\I_atelier_volet.SPR", 33, kReferenceWidth, kReferenceHeight);
    ShowFrame(panel.get(), 0);
    panel->SetAnimated(false);
    CWidget* volet = AddWidget("WVolet", 241, 439, 664, 131, -1, panel.release());
    volet->Enable(false);
    m_widgets["WVolet"] = volet;
    auto avatar = LoadSprite("SPR_Avatar", "Spr\\I_Tobin_face.SPR", 66, kReferenceWidth, kReferenceHeight);
    avatar->SetScriptId(m_scriptId);
    // A plain pointer beside the widget's own; LetGoOf clears it if the sprite is deleted.
    m_avatar = avatar.get();
    CWidget* avatarWidget = AddWidget("Avatar", 0, 573, 152, 195, -1, avatar.release());
    avatarWidget->Enable(false);
    m_widgets["Avatar"] = avatarWidget;
    for (const SideButton& side : kSideButtons) {
        if (std::string(side.widget) == "StoreAll")
            continue;
        CButtonItem2* button =
            MakeButton(side.button, side.sprite, Text(side.label).c_str(), side.x, side.y, 8, m_scriptId);
        button->SetColors(0xFFE1E1E1, 0xFFFFFFFF, 0xFF817A6A);
        m_widgets[side.widget] =
            AddWidget(side.widget, side.rect.x, side.rect.y, side.rect.w, side.rect.h, side.tooltip, button);
    }
    const SideButton& store = kSideButtons[6];
    CButtonItem2* storeButton =
        MakeButton(store.button, store.sprite, Text(store.label).c_str(), store.x, store.y, 8, m_scriptId);
    storeButton->SetColors(0xFFE1E1E1, 0xFFFFFFFF, 0xFF817A6A);
    m_widgets["StoreAll"] = AddWidget("StoreAll", 848, 209, 174, 51, 1294, storeButton);
    // Bricolage needs a combination history and Enigme needs puzzle texts to be usable at opening;
    // Noeuds and Carte start disabled.
    m_widgets["Bricolage"]->Enable(!GetWorkshopHud().IsCombiHistoryEmpty());
    m_widgets["Noeuds"]->Enable(false);
    m_widgets["Carte"]->Enable(false);
    m_widgets["Enigme"]->Enable(GetWorkshopHud().HasEnigmeTexts());
    auto key = LoadSprite("SPR_Clef", "Spr\\I_atelier_clef.SPR", 0, kReferenceWidth, kReferenceHeight);
    ShowFrame(key.get(), 0);
    m_widgets["Unmount"] = AddWidget("Unmount", 78, 478, 56, 56, 86, key.release());
    CreateTabs();
    for (const auto& [name, y] : {std::pair<const char*, int32_t>{"Up", 474}, {"Down", 511}}) {
        const bool up = name == std::string("Up");
        // The centre is worked out from the widget's corner: 921 + 18 = 939 across, and for Up 474
        // + 18 = 492 down.
        CButtonItem2* button = MakeButton(up ? "SPR_Up" : "SPR_Down",
                                          up ? "spr\\I_atelier_const_haut.SPR" : "spr\\I_atelier_const_bas.SPR",
                                          nullptr, 939, y + 18, 0, m_scriptId);
        m_widgets[name] = AddWidget(name, 921, y, 37, y == 474 ? 36 : 36, 85, button);
    }
    BuildInventoryGrid(Inventory().GetCurrentTab());
    CreateFormulaZone();
    // Built from the back of the pile to the front, so slot 0 is added last and lies over the
    // others. Each deeper slot is shifted by 3 pixels: slot 0 is at 891, 63 and slot 3 at 900, 72.
    // Only the front slot is enabled, and the cleared records make the next RefreshHoldingArea
    // fill them all.
    for (int32_t slot = kSlots - 1; slot >= 0; --slot) {
        const std::string name = "voidcaph(" + std::to_string(slot) + ")";
        CWidget* widget = AddWidget(name.c_str(), 891 + 3 * slot, 63 + 3 * slot, 105, 105, 73, nullptr);
        widget->Enable(slot == 0);
        m_holdingSlots[size_t(slot)] = widget;
        m_holdingShown[size_t(slot)].clear();
    }
}

void CAtelierInterface::CreateTabs()
{
    if (m_tabsMade)
        return;
    for (int32_t tab = 0; tab < 5; ++tab) {
        const TabPlace& place = kTabPlaces[tab];
        const std::string sprite = "Spr_Onglet" + std::to_string(tab);
        auto item = LoadSprite(sprite.c_str(), "spr\\I_atelier_onglets.SPR", 0, kReferenceWidth, kReferenceHeight, 1);
        ShowFrame(item.get(), tab == Inventory().GetCurrentTab() ? place.selectedFrame : place.otherFrame);
        const std::string name = "WOnglet" + std::to_string(tab);
        m_tabs[size_t(tab)] =
            AddWidget(name.c_str(), place.rect.x, place.rect.y, place.rect.w, place.rect.h, 75, item.release());
    }
    m_tabsMade = true;
}

// Slots and operators alternate without gaps: slot 0 covers 207 to 303, operator 0 covers 303 to
// 339, and slot 1 starts at 207 + 132 = 339. The operators are centred on the slots' height, as
// 490 + 18 = 460 + 48.
void CAtelierInterface::CreateFormulaZone()
{
    for (int32_t slot = 0; slot < kFormulaSlots; ++slot) {
        const std::string name = WorkshopWidgetName::Slot("voidcmb", slot);
        m_formulaSlots[size_t(slot)] = AddWidget(name.c_str(), 207 + 132 * slot, 460, 96, 96, 79, nullptr);
    }
    for (int32_t slot = 0; slot < kOperators; ++slot) {
        const std::string name = WorkshopWidgetName::Slot("punc", slot);
        m_operators[size_t(slot)] = AddWidget(name.c_str(), 303 + 132 * slot, 490, 36, 36, -1, nullptr);
    }
}

void CAtelierInterface::LendHud()
{
    CWorkshopHud& hud = GetWorkshopHud();
    hud.DisplayEnigme(false);
    hud.SetEnigmePosition(360.0f / kReferenceWidth, 80.0f / kReferenceHeight);
    hud.HideHud(m_root);
    hud.ShowWorkshopLayout();
}

// Loads a separate sprite from the global item's file, so the page can rename, freeze and delete
// its copy without touching the item itself. A null result leaves the slot given to SetSlot named
// but without a picture.
std::unique_ptr<CSprItem> CAtelierInterface::CopyGlobal(const std::string& object, const std::string& name,
                                                        int32_t frame) const
{
    const CItem* global = GetCore()->FindGlobalItem(object.c_str());
    if (!global)
        return nullptr;
    const auto* sprite = dynamic_cast<const CSprItem*>(global);
    auto copy = LoadSprite(name.c_str(), sprite ? sprite->GetSpriteFile().c_str() : "", 0, kReferenceWidth,
                           kReferenceHeight);
    ShowFrame(copy.get(), frame);
    copy->SetAnimated(false);
    copy->SetScriptId(m_scriptId);
    return copy;
}

// Unlike CopyGlobal, returns a sprite even for a null source and gives it no script id.
std::unique_ptr<CSprItem> CAtelierInterface::CopyTemplate(const CSprItem* source, const std::string& name,
                                                          int32_t frame) const
{
    auto copy = LoadSprite(name.c_str(), source ? source->GetSpriteFile().c_str() : "", 0, kReferenceWidth,
                           kReferenceHeight);
    ShowFrame(copy.get(), frame);
    copy->SetAnimated(false);
    return copy;
}

// Takes over child and deletes the slot's former item, so pointers or references into that item
// end here. A null child leaves the slot empty.
void CAtelierInterface::SetSlot(CWidget* slot, const std::string& name, int32_t tooltip,
                                std::unique_ptr<CSprItem> child)
{
    if (!slot)
        return;
    // The new child is set before the old one goes.
    CItem* old = slot->DetachItem();
    if (child)
        slot->SetItem(child.release());
    delete old;
    slot->SetName(name);
    slot->SetTextId(tooltip);
}

// ---- Release -------------------------------------------------------------------------

void CAtelierInterface::Release()
{
    if (!m_created)
        return;
    // Cleared first, so a second call, such as the destructor's, does nothing.
    m_created = false;
    Inventory().SetWorkshopOpen(false);
    CWorkshopHud& hud = GetWorkshopHud();
    if (m_previous && m_previous->IsInDialog())
        m_previous->StopDialog();
    hud.ResetTextScroll();
    // The HUD goes back while the page's root is still in place, before CInterface::Release.
    hud.RestoreHud();
    m_flights.clear();
    DestroyCoreItems();
    m_tabsMade = false;
    // These containers only drop their pointers; the widgets are still children of the root when
    // CInterface::Release runs.
    m_cells.clear();
    m_widgets.clear();
    m_tabs = {};
    m_holdingSlots = {};
    m_formulaSlots = {};
    m_operators = {};
    m_avatar = nullptr;
    CInterface::Release();
    CScriptFunction::CenterMouse();
    CScriptFunction::UnlockWarp();
    if (CCore* core = CCore::FindInstance())
        core->SetVolumeSfx3d(int32_t(m_savedSfx3d));
}

// The core resets the current page only: the in-game interface under the
// workshop, with the item at the cursor, goes through it.
void CAtelierInterface::ReleaseSurfaces()
{
    GetWorkshopHud().ReleaseSurfaces();
    CInterface::ReleaseSurfaces();
}

void CAtelierInterface::RestoreSurfaces()
{
    GetWorkshopHud().RestoreSurfaces();
    CInterface::RestoreSurfaces();
}

void CAtelierInterface::StopDialog()
{
    if (m_previous)
        m_previous->StopDialog();
}

// ---- Drawing ---------------------------------------------------------------------------

void CAtelierInterface::Draw()
{
    if (m_background)
        m_background->OnPaint();
    if (m_water)
        m_water->OnPaint();
    // Widgets are painted over the background and the water, and objects in flight come last so
    // that they pass over the slots.
    CInterface::Draw();
    for (ObjectFlight& flight : m_flights)
        if (flight.sprite)
            flight.sprite->OnPaint();
}
