/*
 * Runs the game's on-screen interface: dialogue panels, the info line, the frames for held and
 * taken objects, and the way back from the workshop. Create builds the widgets under the root and
 * connects the workshop inventory and the save manager; Release undoes this in an order that keeps
 * shared objects from being deleted twice. Each frame Update ends timed texts and turns mouse and
 * key presses into skipping, undoing a drag, opening the workshop or asking for tips. One text
 * mode decides which dialogue panel is current, and the show and hide methods work on that panel.
 * HideHud and RestoreHud lend the widgets to another container and take them back.
 */
#include "game/AdventureInterface.h"

#include "core/Core.h"
#include "core/SaveManager.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "files/StringManager.h"
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "game/AdventureDialogManager.h"
#include "game/AdventureSaveManager.h"
#include "game/AdventureWorkshopHud.h"
#include "game/CombiHistory.h"
#include "game/CombiManager.h"
#include "game/HeldObjectFrame.h"
#include "game/WorkshopInventory.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/ButtonItem2.h"
#include "ui/LinkTextItem.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"
#include "views3d/3DItem.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWhiteText = 0x00FFFFFF;

// Two null names do not match; null compares unequal to everything, so callers may pass a missing
// name.
bool SameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The level is tested before its name is used, so the answer is false while no level is loaded.
bool OnLevel(const char* name)
{
    CCore& core = *GetCore();
    return core.GetCurLevel() && SameText(core.GetCurLevelName(), name);
}

// The text covers the panel's own rectangle, so the panel must have its final place and size
// before this is called.
CTxtItem* MakeText(const char* name, CWidget& panel)
{
    auto* text = new CTxtItem();
    const uint32_t colour = kWhiteText;
    text->Create(name, " ", 1, &colour, panel.GetX(), panel.GetY(), 4, 0, panel.GetWidth(), panel.GetHeight());
    return text;
}

// The choice list: a link per retort, a click on one tells its id ("Goto").
CLinkTextItem* MakeChoiceList(CWidget& panel)
{
    auto* list = new CLinkTextItem();
    list->Create("MultipleChoiceArea", " ", 1, panel.GetX(), panel.GetY(), panel.GetWidth(), panel.GetHeight());
    list->SetColors(0xFFE6E6E6u, 0xFFE6E6E6u, 0xFFFEFFABu, 0xFF969696u);
    list->SetLinkText(" ", 4, 0);
    return list;
}

}  // namespace

CAdventureInterface::CAdventureInterface(uint32_t width, uint32_t height) : CInterface(width, height) {}

// Release returns at once if it has already run, so an explicit Release before destruction does no
// harm.
CAdventureInterface::~CAdventureInterface() { CAdventureInterface::Release(); }

// ---- Creation -----------------------------------------------------------------

CWidget* CAdventureInterface::AddWidget(CWidget* widget)
{
    m_root->AddChild(widget, false);
    return widget;
}

CSprItem* CAdventureInterface::MakeSprite(const char* name, const char* file) const
{
    auto* sprite = new CSprItem();
    sprite->Create(name, file, -1, 0.0f, 0.0f, 1024, 768, 0, false);
    return sprite;
}

// The order matters: the base comes first because the widgets hang from m_root, and the workshop
// HUD comes after AddLayout because it reaches the widgets made there. The inventory is connected
// last, when the combination manager and the interface it is given are both ready.
bool CAdventureInterface::Create(const char* scriptFile)
{
    if (!CInterface::Create(scriptFile))
        return false;
    SetItemLimit(kItemLimit);
    m_combiManager = std::make_unique<CCombiManager>();
    m_backToGameShown = false;
    // If the enigme panel cannot be made, the interface goes on without it. That is why the rest
    // of the class tests GetContainer() for null.
    if (m_enigme.Create(450.0f, 50.0f))
        m_root->AddChild(m_enigme.GetContainer(), false);
    AddLayout();
    // The workshop reaches these widgets and texts through its HUD.
    m_workshopHud = std::make_unique<CAdventureWorkshopHud>(*this);
    SetWorkshopHud(m_workshopHud.get());
    // With a save manager of another type no chunk is registered. The callbacks capture this, so
    // they need a live interface whenever they run.
    if (auto* saves = dynamic_cast<CAdventureSaveManager*>(GetCore()->GetSaveManager()))
        saves->SetChunk(CAdventureSaveManager::kInterfaceTag,
                        {[this](std::FILE* file) { return SaveChunk(file); },
                         [this](CByteReader& in) { return LoadChunk(in); }});
    CWorkshopInventory& inventory = GetWorkshopInventory();
    inventory.SetCombiManager(m_combiManager.get());
    inventory.SetInterface(this);
    inventory.ResetWorkshopState();
    return true;
}

// Places and sizes are fractions of a 1024 by 768 page: 0.12109375 across is pixel 124 and
// 0.78645833 down is pixel 604. Widgets start hidden, and ShowInventoryButtons, ShowDialogText and
// the like bring them up.
void CAdventureInterface::AddLayout()
{
    m_fondDuTexte = AddWidget(new CWidget("FondDuTexte", 0.12109375f, 0.78645833f, 0.0f, 0.0f, 0, -1, true, false));
    CSprItem* frame = MakeSprite("SPR_FondText", "Spr\\A_cadre_texte.SPR");
    // The widget is made with no size and takes that of its sprite.
    m_fondDuTexte->Resize(frame->GetWidth(), frame->GetHeight());
    m_fondDuTexte->SetItem(frame, true);
    m_fondDuTexte->SetVisible(false);
    m_fondDuTexte->Enable(false);

    const auto panel = [this](const char* name, float x, float y, float w, float h) {
        auto* made = new CFadingPanel(name, x, y, w, h, 0, -1, true, false);
        made->SetBackdrop(this);
        AddWidget(made);
        return made;
    };
    // The first and third panels share one rectangle, so the choice list appears where the spoken
    // text was. The second is wider and sits lower.
    m_dialogue1 = panel("Dialogue1", 0.13476563f, 0.79427083f, 0.73632813f, 0.19010417f);
    m_dialogue1->SetItem(MakeText("DialogArea", *m_dialogue1), true);
    m_dialogue2 = panel("Dialogue2", 0.10742188f, 0.859375f, 0.78515625f, 0.13020833f);
    m_dialogue2->SetItem(MakeText("DialogArea2", *m_dialogue2), true);
    m_dialogue3 = panel("Dialogue3", 0.13476563f, 0.79427083f, 0.73632813f, 0.19010417f);
    m_dialogue3->SetItem(MakeChoiceList(*m_dialogue3), true);
    for (CFadingPanel* dialogue : {m_dialogue1, m_dialogue2, m_dialogue3}) {
        // The script id and the notification target let events on the panel's item reach the
        // script and this interface.
        dialogue->GetItem()->SetScriptId(m_scriptId);
        dialogue->GetItem()->SetNotify(true, this);
        dialogue->SetVisible(false);
    }
    // Makes m_dialogue1 the current panel, which can only be done once the three panels exist.
    SetTextMode(0);

    m_txtInfo = AddWidget(new CWidget("TxtInfo", 0.5f, 0.0065104f, 0.49609375f, 0.05208333f, 0, -1, true, false));
    m_txtInfo->SetVisible(false);
    m_txtInfo->Enable(false);

    m_backToGame2 =
        AddWidget(new CWidget("BackToGame2", 0.89257813f, 0.85286458f, 0.10644531f, 0.08984375f, 0, -1, true, false));
    m_backToGame2->SetItem(MakeSprite("SPR_FondBouton", "Spr\\i_quitter_bois.SPR"), true);
    m_backToGame2->SetVisible(false);
    m_backToGame2->Enable(false);

    // Makes a hidden widget with a button in it. x, y, w and h place the widget; bx and by place
    // the button by itself, independently of the widget.
    const auto button = [this](const char* widgetName, float x, float y, float w, float h, int32_t text,
                               const char* buttonName, float bx, float by, const char* sprite) {
        CWidget* widget = AddWidget(new CWidget(widgetName, x, y, w, h, 0, text, true, false));
        auto* item = new CButtonItem2();
        item->Create(buttonName, bx, by, sprite, nullptr, 1, -1.0f, 4, 0, 0.0f, false, false, true);
        item->SetScriptId(m_scriptId);
        item->SetNotify(true, this);
        // The button keeps the point it was made at.
        widget->SetItem(item, false);
        widget->SetVisible(false);
        return widget;
    };
    m_backToGame = button("BackToGame", 0.89257813f, 0.85286458f, 0.10644531f, 0.08984375f, 33, "ButtonBackToGame",
                          0.9453125f, 0.89713542f, "Spr\\I_Quitter.SPR");
    // The helper above hides the button but leaves it enabled; this call disables it too and
    // resets m_backToGameShown.
    ShowInventoryButtons(false);

    m_inHand = static_cast<CHeldObjectFrame*>(AddWidget(
        new CHeldObjectFrame("InHand", 0.0029297f, 0.05859375f, 0.11914063f, 0.15755208f, 0, -1, true, false)));
    m_inHand->SetVisible(false);
    m_taken = static_cast<CHeldObjectFrame*>(AddWidget(
        new CHeldObjectFrame("Taken", 0.8828125f, 0.05859375f, 0.1171875f, 0.15755208f, 0, -1, true, false)));
    m_taken->SetVisible(false);

    m_txtUp = button("TxtUp", 0.88671875f, 0.78645833f, 0.04101563f, 0.05338542f, 51, "SPR_TxtUp", 0.89648438f,
                     0.80729167f, "Spr\\I_texte_fleche_haut.SPR");
    m_txtDown = button("TxtDown", 0.88671875f, 0.9453125f, 0.04101563f, 0.05338542f, 50, "SPR_TxtDown", 0.89648438f,
                       0.96614583f, "Spr\\I_texte_fleche_bas.SPR");
}

// Undoes Create. The links held by the workshop go first, then the objects this class owns, then
// the widget tree with the base, and last the pointers into that tree.
void CAdventureInterface::Release()
{
    if (!m_root && !m_combiManager)
        return;
    ForgetWorkshopHud();
    CWorkshopInventory& inventory = GetWorkshopInventory();
    // The hand is emptied while the combination manager still exists, as the inventory may still
    // be pointing to it.
    if (m_combiManager)
        inventory.ClearObjectInHand();
    // The inventory is cleared of this manager alone; one set by somebody else stays.
    if (inventory.GetCombiManager() == m_combiManager.get())
        inventory.SetCombiManager(nullptr);
    m_undoShow.clear();
    m_undoSecond.clear();
    DropCursorAttachment();
    m_cursorLinkedItem.reset();
    m_cursorLinkedName.clear();
    m_combiManager.reset();
    // -1 matches no real mode. Without it a later Create would find mode 0 already set and
    // SetTextMode would return without choosing a panel.
    m_textMode = -1;
    m_currentPanel = nullptr;
    // The container belongs to m_enigme, so it leaves the root before Destroy; otherwise the root
    // would keep a pointer to it.
    if (m_root && m_enigme.GetContainer())
        m_root->RemoveChild(m_enigme.GetContainer());
    m_enigme.Destroy();
    // The object in hand is the dragged widget's item, which the base would
    // delete with it: it belongs to the workshop.
    SetDraggedItem(nullptr);
    m_objectInHand = nullptr;
    m_lastAddedObject = nullptr;
    // The frames are reset while their widgets still exist, that is before the base's Release.
    if (m_inHand)
        m_inHand->Reset();
    if (m_taken)
        m_taken->Reset();
    CInterface::Release();
    // These pointed into the widget tree and must not be used after the base has released it. Null
    // is what the tests elsewhere in the class look for.
    m_dialogue1 = m_dialogue2 = m_dialogue3 = nullptr;
    m_backToGame = m_backToGame2 = m_txtUp = m_txtDown = m_fondDuTexte = m_txtInfo = nullptr;
    m_inHand = m_taken = nullptr;
}

void CAdventureInterface::ForgetWorkshopHud()
{
    if (!m_workshopHud)
        return;
    // Another HUD may have been registered since; it is then left in place. Ours is unregistered
    // before it is destroyed, so the workshop does not keep a dangling reference.
    if (&GetWorkshopHud() == m_workshopHud.get())
        SetWorkshopHud(nullptr);
    m_workshopHud.reset();
}

// The warp lock and the two interaction switches belong to whole classes and not to this
// interface, so a reload has to set them back itself. Otherwise a "SetGlobalCollision" that turned
// them off would last beyond it.
bool CAdventureInterface::Reload()
{
    const bool reloaded = CInterface::Reload();
    CWarpItem::Look().UnlockWarp();
    CSpwItem::SetInteractive(true);
    CZoneItem::SetInteractive(true);
    m_sceneLocked = false;
    ClearItems();
    m_enigme.Clear();
    return reloaded;
}

// ---- The frame ----------------------------------------------------------------

void CAdventureInterface::Update(int32_t time)
{
    // The base runs first, then the timed texts and the input, and the interface's script comes
    // last and sees the results of this frame.
    CInterface::Update(time);
    UpdateScrollArrows();
    UpdateTimedTexts();
    GetWorkshopInventory().UpdateTimedObjects();
    UpdateSkipInput();
    CCore& core = *GetCore();
    const auto& buttons = core.GetMouseButtons();
    const auto& last = core.GetLastMouseButtons();
    // A right press counts when the left button is up in this frame and was up in the last, so
    // pressing both during a click does nothing. A right press that counts replaces the tips check
    // for this frame.
    const bool leftUp = !buttons[0] && !last[0];
    if (buttons[1] && !last[1] && leftUp)
        UpdateRightClick();
    else
        UpdateTips();
    CKeyboard& keys = GetKeyboard();
    // Recorded after UpdateTips, which compares the keys with the frame before. Moving it up would
    // make every press look held.
    m_tipsKeyHeld = keys.IsEngineKeyDown(kKeyEnter) || keys.IsEngineKeyDown(kKeyPadEnter);
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ScriptUpdate(m_scriptId, time);
}

void CAdventureInterface::UpdateSkipInput()
{
    // A fresh press of the left button as the frame sampled it. A press an
    // item took this frame (the choice list clears the buttons) is no skip,
    // nor is it one the frames it is held on: the answer it chose is heard.
    CCore& core = *GetCore();
    const bool click = core.GetMouseButtons()[0] != 0 && core.GetLastMouseButtons()[0] == 0;
    const bool space = GetKeyboard().IsEngineKeyDown(kKeySpace);
    // The space bar needs its own memory of the last frame, m_spaceHeld. Holding it down skips one
    // line, not one per frame.
    if (click || (space && !m_spaceHeld))
        SkipLine();
    m_spaceHeld = space;
}

bool CAdventureInterface::RightClickAllowed() const
{
    // Any one of these conditions is enough to refuse the click. m_cursorShown is the copy kept by
    // ShowCursor.
    if (m_dialogPlaying || m_inChoiceList || !m_cursorShown || OnLevel("Carte") || !m_inventoryEnabled)
        return false;
    const CWidgetContainer* enigme = m_enigme.GetContainer();
    return !(enigme && enigme->IsVisible());
}

void CAdventureInterface::UpdateRightClick()
{
    if (!RightClickAllowed())
        return;
    // A click with an item on the cursor just gives the item back; it takes another click to open
    // the workshop.
    if (IsItemLinkedToCursor()) {
        UndoDrag();
        return;
    }
    OpenWorkshop();
}

void CAdventureInterface::OpenWorkshop()
{
    CCore& core = *GetCore();
    // The picture is taken before anything below changes the screen, so it shows the scene and not
    // the workshop.
    if (CSaveManager* saves = core.GetSaveManager())
        saves->GrabThumbnail();
    ShowInfo(nullptr, 0);
    // Not quiet, so the "InHand" frame is emptied along with the hand.
    SetObjectInHand(nullptr, false);
    if (m_taken) {
        // Visibility is saved and put back around Start, so that emptying the frame does not also
        // show or hide it.
        const bool visible = m_taken->IsVisible();
        m_taken->Start(nullptr, false);
        m_taken->SetVisible(visible);
    }
    if (m_currentPanel)
        m_currentPanel->SetVisible(false);
    StartPuzzle("Atelier");
}

void CAdventureInterface::StartPuzzle(const char* name)
{
    GetCore()->CreateInterface(name);
}

void CAdventureInterface::UpdateTips()
{
    CCore& core = *GetCore();
    const auto& buttons = core.GetMouseButtons();
    const auto& last = core.GetLastMouseButtons();
    // A middle press follows the same rule as a right one: new in this frame, with the left button
    // up in both frames.
    const bool middle = buttons[2] && !last[2] && !buttons[0] && !last[0];
    CKeyboard& keys = GetKeyboard();
    // Enter on either part of the keyboard counts once per press, as m_tipsKeyHeld still holds the
    // state of the frame before.
    const bool enter = (keys.IsEngineKeyDown(kKeyEnter) || keys.IsEngineKeyDown(kKeyPadEnter)) && !m_tipsKeyHeld;
    if (!middle && !enter)
        return;
    if (!core.GetCurLevel() || OnLevel("Carte"))
        return;
    // Set before the notification, so the script that handles "DisplayEnigme" can already read it.
    CScriptFunction::SetGlobalNumber("nTipsEnigme", 2.0f);
    NotifyDisplayEnigme();
}

void CAdventureInterface::UpdateTimedTexts()
{
    const int32_t now = static_cast<int32_t>(GetCore()->GetTime());
    // A start of -1 means that no timer runs. The comparison is strict: a text started at 1000 for
    // 3000 is still there at 4000 and goes in the first frame after that.
    if (m_timedTextStart != -1 && now - m_timedTextStart > m_timedTextDuration) {
        m_timedTextStart = m_timedTextDuration = -1;
        HideDialogText(true);
    }
    if (m_timedInfoStart != -1 && now - m_timedInfoStart > m_timedInfoDuration) {
        m_timedInfoStart = m_timedInfoDuration = -1;
        ShowInfo(nullptr, kWhiteText);
    }
    // An info line tied to the "Taken" frame goes as soon as that frame is missing, hidden or
    // empty, whatever the timer says.
    if (m_infoEndsWithTaken && (!m_taken || !m_taken->IsVisible() || !m_taken->GetItem())) {
        m_infoEndsWithTaken = false;
        ShowInfo(nullptr, kWhiteText);
    }
}

void CAdventureInterface::Draw()
{
    // The half-transparent band is drawn before the base draws the widgets, so the text lies on
    // top of it.
    if (m_txtInfo && m_txtInfo->IsVisible()) {
        // The info line's absolute place is its own: the root covers the page.
        const float top = m_txtInfo->GetY(), height = m_txtInfo->GetHeight(), left = m_txtInfo->GetX();
        const int32_t width = GetCore()->GetScreenWidth();
        DrawFilledRect(nullptr,
                       CViewport(static_cast<int32_t>(left * 1024.0f), static_cast<int32_t>(top * 768.0f), width - 5,
                                 static_cast<int32_t>((top + height) * 768.0f)),
                       0x80000000u);
    }
    // The object in hand has its own frame: the base's dragged picture is not drawn.
    CWidget* dragged = m_dragged;
    // The real visibility is put back after drawing, so code that asks for it between frames sees
    // no change.
    const bool draggedVisible = dragged && dragged->IsVisible();
    if (dragged)
        dragged->SetVisible(false);
    CInterface::Draw();
    if (dragged)
        dragged->SetVisible(draggedVisible);
}

void CAdventureInterface::ReleaseSurfaces()
{
    if (m_cursorLinkedItem)
        m_cursorLinkedItem->Invalidate();
    CInterface::ReleaseSurfaces();
}

void CAdventureInterface::RestoreSurfaces()
{
    // The linked item is refreshed before the base restores its own surfaces, and the scene is
    // asked to redraw once both are done.
    if (m_cursorLinkedItem)
        m_cursorLinkedItem->Refresh();
    CInterface::RestoreSurfaces();
    GetCore()->RequestSceneRefresh();
}

// ---- Items ----------------------------------------------------------------------

bool CAdventureInterface::AddItem(CItem* item)
{
    if (!item)
        return false;
    m_items.push_back(item);
    return true;
}

CItem* CAdventureInterface::FindItemByName(const char* name)
{
    // A name the workshop does not hold gives null, even if the base would find an item called
    // that.
    if (!name || !GetWorkshopInventory().HasObject(name, true))
        return nullptr;
    return CInterface::FindItemByName(name);
}

// ---- The hand and the cursor ------------------------------------------------------

void CAdventureInterface::SetObjectInHand(CItem* item, bool quiet)
{
    // Compared before m_objectInHand is overwritten below; a call with the same item asks for no
    // redraw.
    if (item != m_objectInHand)
        GetCore()->RequestSceneRefresh();
    SetDraggedItem(nullptr);
    if (item)
        SetDraggedItem(item);
    m_objectInHand = item;
    if (quiet || !m_inHand)
        return;
    m_inHand->Start(item, true);
}

void CAdventureInterface::DropCursorAttachment()
{
    // FindInstance may give null where GetCore is used elsewhere, because Release also comes here
    // and the core may be gone by then.
    CCore* core = CCore::FindInstance();
    if (!core)
        return;
    CItem* attached = core->GetCursorAttachment();
    // The cursor picture is freed only if it is the one attached. An attachment made by other code
    // is detached but not deleted.
    if (attached && attached == m_mouseLink.get())
        m_mouseLink.reset();
    core->DetachFromCursor();
}

// Puts an item made from a global sprite on the cursor and treats it as the object in hand.
// showOnUndo names the item that UndoDrag makes visible again if the player gives up.
void CAdventureInterface::LinkItemToCursor(const std::string& showOnUndo, const std::string& secondWord,
                                           const std::string& name)
{
    // Whatever is held goes back first, with its script notice, so that two objects are not held
    // at once.
    if (m_objectInHand || IsItemLinkedToCursor())
        UndoDrag();
    m_cursorLinkedName = name;
    m_cursorLinkedTime = static_cast<int32_t>(GetCore()->GetTime());
    auto* global = dynamic_cast<CSprItem*>(GetCore()->FindGlobalItem(name.c_str()));
    if (!global)
        return;
    // The new sprite belongs to this interface, and the global one stays where it is.
    m_cursorLinkedItem.reset(global->Create(name.c_str(), global->GetX(), global->GetY()));
    if (!m_cursorLinkedItem)
        return;
    DisplayLinkItemToCursor(true);
    // Both "" and "--" mean that there is nothing to show again; the second word is then dropped
    // too.
    const bool keep = !showOnUndo.empty() && showOnUndo != "--";
    m_undoShow = keep ? showOnUndo : std::string();
    m_undoSecond = keep ? secondWord : std::string();
    // Quiet, because the item is seen at the cursor and not in the "InHand" frame.
    SetObjectInHand(m_cursorLinkedItem.get(), true);
}

// Any earlier picture goes first, so calling this twice leaves one. The picture is a second sprite
// made from the linked item, which lets the item stay in hand while its picture follows the mouse.
void CAdventureInterface::DisplayLinkItemToCursor(bool show)
{
    DropCursorAttachment();
    if (!show || !m_cursorLinkedItem)
        return;
    m_mouseLink.reset(m_cursorLinkedItem->Create("MouseLink", m_cursorLinkedItem->GetX(), m_cursorLinkedItem->GetY()));
    if (!m_mouseLink)
        return;
    // Index 3 is the fourth frame, so a sprite needs at least four. Shorter ones keep their
    // current frame.
    if (m_mouseLink->GetFrameCount() > 3)
        m_mouseLink->SetCurrentFrame(3);
    m_mouseLink->SetAnimated(false);
    GetCore()->AttachToCursor(m_mouseLink.get(), 0.0f, 0.0f);
}

// Gives back what is held and tells the scene's script. A linked item is dropped and its original
// shown again; an object from the workshop returns to the inventory. With "Key" linked, the script
// gets "Key" and "UndoDrag"; with nothing held it gets "noundodrag".
void CAdventureInterface::UndoDrag()
{
    std::string name = "noundodrag";
    if (IsItemLinkedToCursor()) {
        // Copied before the member is cleared, because the script notice at the end still needs
        // it.
        name = m_cursorLinkedName;
        // The hand lets go before m_cursorLinkedItem is freed, as the dragged item points to that
        // same object.
        SetObjectInHand(nullptr, true);
        m_cursorLinkedName.clear();
        m_cursorLinkedItem.reset();
        DropCursorAttachment();
        if (!m_undoShow.empty() && m_undoShow != "--")
            if (CItem* item = GetCore()->FindItem(m_undoShow.c_str()))
                item->SetVisible(true);
    } else if (CItem* held = GetDraggedItem()) {
        name = held->GetName();
        GetWorkshopInventory().ReturnHandToHolding();
    }
    // Sent last, so the script finds the hand already empty and the hidden item already visible.
    if (CScene* scene = GetCore()->GetCurScene())
        GetCore()->GetScriptManager().ActionNotifyScript(scene->GetScriptId(), name.c_str(), "UndoDrag", 0, 0);
}

// Drops what is held without the rest of UndoDrag: no hidden item is shown again and no script is
// told.
void CAdventureInterface::LeaveDraggedItem()
{
    if (!GetDraggedItem())
        return;
    if (IsItemLinkedToCursor()) {
        // As in UndoDrag, the hand is emptied before the item it points to is freed.
        SetObjectInHand(nullptr, true);
        m_cursorLinkedName.clear();
        m_cursorLinkedItem.reset();
        DropCursorAttachment();
        return;
    }
    GetWorkshopInventory().DropObjectInHand();
}

void CAdventureInterface::ShowCursor(bool show)
{
    CInterface::ShowCursor(show);
    // Kept for RightClickAllowed, which refuses right clicks while the cursor is hidden.
    m_cursorShown = show;
}

// ---- Lending the widgets ---------------------------------------------------------

void CAdventureInterface::HideHud(CWidgetContainer* target, HudState& state)
{
    if (!target)
        return;
    for (CWidget* widget : {static_cast<CWidget*>(m_currentPanel), m_backToGame2, m_backToGame, m_fondDuTexte,
                            static_cast<CWidget*>(m_dialogue1), static_cast<CWidget*>(m_dialogue2),
                            static_cast<CWidget*>(m_dialogue3), m_txtUp, m_txtDown,
                            static_cast<CWidget*>(m_inHand), static_cast<CWidget*>(m_taken), m_txtInfo,
                            static_cast<CWidget*>(m_enigme.GetContainer())}) {
        // The current panel is one of the three: it is lent once.
        const auto& children = target->GetChildren();
        if (widget && std::find(children.begin(), children.end(), widget) == children.end())
            target->AddChild(widget, false);
    }
    if (auto* button = m_backToGame ? dynamic_cast<CButtonItem2*>(m_backToGame->GetItem()) : nullptr)
        button->SetButtonState(false);
    // A widget that does not exist is recorded as hidden.
    const auto visible = [](const CWidget* widget) { return widget && widget->IsVisible(); };
    state.dialogue1 = visible(m_dialogue1);
    state.dialogue2 = visible(m_dialogue2);
    state.dialogue3 = visible(m_dialogue3);
    state.backToGame = visible(m_backToGame);
    state.textMode = m_textMode;
    state.txtUp = visible(m_txtUp);
    state.txtDown = visible(m_txtDown);
    state.fondDuTexte = visible(m_fondDuTexte);
    state.inHand = visible(m_inHand);
    state.taken = visible(m_taken);
    state.txtInfo = visible(m_txtInfo);
    state.enigme = visible(m_enigme.GetContainer());
}

// Takes back what HideHud lent. A null target skips the removal, but the recorded state is still
// applied.
void CAdventureInterface::RestoreHud(CWidgetContainer* target, const HudState& state, bool clearText)
{
    // Has to come first: changing the mode hides all three dialogue panels and would undo the
    // visibility set below.
    SetTextMode(state.textMode);
    const auto show = [](CWidget* widget, bool visible) {
        if (widget)
            widget->SetVisible(visible);
    };
    // For widgets that react to the player, being enabled follows being visible.
    const auto showEnabled = [](CWidget* widget, bool on) {
        if (!widget)
            return;
        widget->SetVisible(on);
        widget->Enable(on);
    };
    show(m_dialogue1, state.dialogue1);
    show(m_dialogue2, state.dialogue2);
    show(m_dialogue3, state.dialogue3);
    show(m_inHand, state.inHand);
    show(m_taken, state.taken);
    showEnabled(m_backToGame, state.backToGame);
    // The picture behind the button has no entry of its own in the state and follows the button.
    show(m_backToGame2, state.backToGame);
    show(m_fondDuTexte, state.fondDuTexte);
    showEnabled(m_txtUp, state.txtUp);
    showEnabled(m_txtDown, state.txtDown);
    show(m_txtInfo, state.txtInfo);
    showEnabled(m_enigme.GetContainer(), state.enigme);
    if (target)
        for (CWidget* widget : {static_cast<CWidget*>(m_dialogue1), static_cast<CWidget*>(m_dialogue2),
                                static_cast<CWidget*>(m_dialogue3), m_backToGame2, m_backToGame, m_fondDuTexte,
                                m_txtUp, m_txtDown, static_cast<CWidget*>(m_inHand),
                                static_cast<CWidget*>(m_taken), m_txtInfo,
                                static_cast<CWidget*>(m_enigme.GetContainer())})
            if (widget)
                target->RemoveChild(widget);
    if (auto* button = m_backToGame ? dynamic_cast<CButtonItem2*>(m_backToGame->GetItem()) : nullptr)
        button->SetButtonState(false);
    // Comes last, so the current panel ends up hidden even if it was recorded as visible.
    if (clearText)
        HideDialogText(false);
}

// Nothing is recorded here, so a caller that wants the widgets back must keep their state itself.
// Of the dialogue panels just the current one is hidden; the text mode does not change.
void CAdventureInterface::HideAll()
{
    for (CWidget* widget : {static_cast<CWidget*>(m_currentPanel), m_backToGame, m_backToGame2, m_txtUp, m_txtDown,
                            m_fondDuTexte, static_cast<CWidget*>(m_inHand), static_cast<CWidget*>(m_taken),
                            m_txtInfo, static_cast<CWidget*>(m_enigme.GetContainer())})
        if (widget)
            widget->SetVisible(false);
    // The same four widgets that RestoreHud enables and disables together with their visibility.
    for (CWidget* widget : {m_backToGame, m_txtUp, m_txtDown, static_cast<CWidget*>(m_enigme.GetContainer())})
        if (widget)
            widget->Enable(false);
}

void CAdventureInterface::PlayBackSound()
{
    if (m_soundManager)
        m_soundManager->PlaySound("MI_SndBack", 1, false);
}

// Button and background change together. The button state is reset in both directions, so nothing
// is left over from its last use when it reappears.
void CAdventureInterface::ShowInventoryButtons(bool show)
{
    m_backToGameShown = show;
    if (m_backToGame) {
        m_backToGame->SetVisible(show);
        m_backToGame->Enable(show);
        if (auto* button = dynamic_cast<CButtonItem2*>(m_backToGame->GetItem()))
            button->SetButtonState(false);
    }
    if (m_backToGame2)
        m_backToGame2->SetVisible(show);
}

// ---- Camera -----------------------------------------------------------------------

void CAdventureInterface::LookAt(const char* name, bool smooth)
{
    CCore& core = *GetCore();
    CScene* scene = core.GetCurScene();
    if (!scene || !name)
        return;
    const auto* item = dynamic_cast<const C3DItem*>(scene->FindItem(name));
    if (!item || !scene->GetDecor())
        return;
    const C3DVector camera = scene->GetDecor()->GetWarpFrame().WorldPosition();
    // A copy, so setting its rotation below does not turn the item itself.
    CFrame frame = item->GetFrame();
    const C3DVector direction = frame.WorldPosition() - camera;
    // The up vector is (0, -1, 0), so up is towards negative y.
    frame.SetRotation(CFrame::Root(), CQuaternion::LookAt(direction, C3DVector(0.0f, -1.0f, 0.0f)));
    ViewTarget target;
    target.rotation = frame.GetRotation(CFrame::Root());
    target.position = camera;
    const float pi = 3.14159265358979f;
    // 0.0055555557 is 1/180, so this turns 76 degrees into about 1.326 radians.
    target.fieldOfView = pi * 76.0f * 0.0055555557f;
    CWarpItem::CenterCameraOn(target, smooth);
}

// ---- Texts --------------------------------------------------------------------------

CFadingPanel* CAdventureInterface::GetDialogue(int32_t index) const
{
    // These numbers start at 1 and are not text modes: index 1 is m_dialogue1, while mode 1
    // selects m_dialogue2.
    switch (index) {
    case 1: return m_dialogue1;
    case 2: return m_dialogue2;
    case 3: return m_dialogue3;
    default: return nullptr;
    }
}

// Switches the current panel and hides all three, so the caller has to show the new one. The
// running text timer stops, or it would hide a text of the new mode. Asking for the mode already
// set changes nothing, not even the timer.
void CAdventureInterface::SetTextMode(int32_t mode)
{
    if (mode == m_textMode)
        return;
    m_timedTextStart = -1;
    for (CFadingPanel* panel : {m_dialogue1, m_dialogue2, m_dialogue3})
        if (panel)
            panel->SetVisible(false);
    m_textMode = mode;
    // Mode 1 is the lower panel and mode 2 the choice list; any other value uses the first panel.
    m_currentPanel = mode == 1 ? m_dialogue2 : mode == 2 ? m_dialogue3 : m_dialogue1;
}

// Shows a line in the current panel. A null or empty text hides the panel instead, so scripts can
// clear a line by sending nothing.
void CAdventureInterface::ShowDialogText(const char* text, uint32_t colour, int32_t verticalAlign)
{
    // The third panel holds the choice list and not a plain text, so a spoken line goes back to
    // the first panel.
    if (m_textMode == 2)
        SetTextMode(0);
    if (!text || !*text) {
        HideDialogText(false);
        return;
    }
    if (!m_currentPanel)
        return;
    m_currentPanel->FadeTo(true);
    // Stops the timer of an earlier line, which would otherwise cut this one short. A caller that
    // wants a timed text must set the timer after this call.
    m_timedTextStart = -1;
    if (auto* item = dynamic_cast<CTxtItem*>(m_currentPanel->GetItem())) {
        item->SetAlignment(2, verticalAlign);
        item->SetColour(colour);
        item->SetText(text);
    }
}

void CAdventureInterface::ShowDialogTextId(int32_t id, uint32_t colour, int32_t verticalAlign)
{
    // An id whose string is empty therefore hides the panel, as ShowDialogText does.
    const std::string& text = GetCore()->GetStringManager().GetString(static_cast<uint32_t>(id));
    ShowDialogText(text.c_str(), colour, verticalAlign);
}

void CAdventureInterface::HideDialogText(bool fade)
{
    if (m_textMode == 2)
        SetTextMode(0);
    // The text is blanked at once in both cases; with fade it is the panel that goes gradually.
    if (m_currentPanel) {
        if (fade)
            m_currentPanel->FadeTo(false);
        else
            m_currentPanel->SetVisible(false);
        if (auto* item = dynamic_cast<CTxtItem*>(m_currentPanel->GetItem()))
            item->SetText(" ");
    }
    m_timedTextStart = -1;
}

// Shows one line at the top right, or hides it for a null or empty text. Timer and link to the
// "Taken" frame are cleared on every call, so a caller sets them afterwards.
void CAdventureInterface::ShowInfo(const char* text, uint32_t colour)
{
    m_timedInfoStart = m_timedInfoDuration = -1;
    m_infoEndsWithTaken = false;
    if (!m_txtInfo)
        return;
    if (!text || !*text) {
        m_txtInfo->SetVisible(false);
        return;
    }
    // The old item is removed because the line is made anew each time, to let the panel fit the
    // new text.
    m_txtInfo->DeleteItem();
    auto* item = new CTxtItem();
    if (!item->Create("TxtInfoArea", text, 1, &colour, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f)) {
        delete item;
        m_txtInfo->SetVisible(false);
        return;
    }
    const float w = item->GetWidth(), h = item->GetHeight();
    // The text is placed from the right: with w at 0.25, x is 0.7353515625, and longer texts grow
    // to the left. The panel is then made 10 pixels wider and 5 higher than the text, on the 1024
    // by 768 page.
    m_txtInfo->SetPos(0.9853515625f - w, 0.0065104165f);
    m_txtInfo->Resize(w + 0.009765625f, h + 0.0065104165f);
    m_txtInfo->SetItem(item, true);
    m_txtInfo->SetVisible(true);
}

// Darkens the area behind the current dialogue panel, except on the screens and scenes tested
// first, where nothing is drawn.
void CAdventureInterface::DrawTextBackdrop(int32_t alpha)
{
    CCore& core = *GetCore();
    if (const CScriptOwner* screen = core.GetCurScreen(); screen && SameText(screen->GetName().c_str(), "MediaViewer2"))
        return;
    if (core.GetCurLevel()) {
        const char* scene = core.GetCurScene() ? core.GetCurSceneName() : nullptr;
        if (OnLevel("Carte") || (OnLevel("Mine") && SameText(scene, "View_103")))
            return;
    }
    // The current interface may be another one, such as a puzzle, and is asked by command because
    // its type is not known here. This interface does not ask itself.
    if (CInterface* current = core.GetInterface(); current && current != this) {
        const auto answer = current->ExecuteCommand("IsInAtelier", "");
        if (answer && *answer == "1")
            return;
    }
    const float W = core.GetScreenWidth(), H = core.GetScreenHeight();
    const bool upper = m_currentPanel == m_dialogue1 || m_currentPanel == m_dialogue3;
    const auto at = [](double fraction, float size) { return static_cast<int32_t>(fraction * size); };
    // Fractions are scaled to the real screen: at 1024 by 768 the upper area runs from (138, 612)
    // to (892, 758).
    const CViewport rect = upper ? CViewport(at(0.134765625, W), at(0.796875, H), at(0.87109375, W), at(0.9869792, H))
                                 : CViewport(at(0.107421875, W), at(0.859375, H), at(0.892578125, W),
                                             at(0.9895833, H));
    // Alpha goes in the top byte of the colour, so 128 gives 0x80000000. From 256 on it is held at
    // full black, because 256 shifted by 24 would not fit in 32 bits.
    const uint32_t colour = alpha >= 256 ? 0xFF000000u : static_cast<uint32_t>(alpha) << 24;
    DrawFilledRect(nullptr, rect, colour);
}

// ---- Notifications --------------------------------------------------------------------

void CAdventureInterface::Action(const char* name, const char* action, int32_t value) const
{
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ActionNotifyScript(m_scriptId, name, action, 0, value);
}

void CAdventureInterface::NotifySoundEvent(const char* name, int32_t value) { Action(name, "SoundEvent", value); }

void CAdventureInterface::NotifyVoiceOver(const char* name, int32_t value)
{
    Action(name, "StartVoixOffCharacter", value);
}

void CAdventureInterface::NotifyDisplayEnigme() { Action("Interface", "DisplayEnigme", 0); }

void CAdventureInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    if (!m_enabled)
        return;
    // Entering, leaving or releasing "WEnigmeClose" with value 1 closes the panel. The base still
    // receives the event afterwards.
    if (widget && (event == kEnter || event == kLeave || event == kRelease) && value == 1 &&
        SameText(widget->GetName().c_str(), "WEnigmeClose"))
        ExecuteCommand("DisplayEnigme", "0");
    CInterface::SetItemState(widget, event, value);
}

// Gets the save list ready and lets the script open the page. The thumbnail comes first, while the
// game is still what is on screen.
bool CAdventureInterface::PrepareSave()
{
    CCore& core = *GetCore();
    auto* saves = dynamic_cast<CAdventureSaveManager*>(core.GetSaveManager());
    if (!saves)
        return false;
    saves->GrabThumbnail();
    const auto profile = core.ExecuteCommand("GetProfile", "");
    saves->ListSaves(profile ? profile->c_str() : "");
    // The count is read after ListSaves has built the list for the current profile; the script
    // gets it as the value of "Save".
    Action("Interface", "Save", static_cast<int32_t>(saves->GetUserValues().size()));
    return true;
}

bool CAdventureInterface::PrepareLoad()
{
    CCore& core = *GetCore();
    auto* saves = dynamic_cast<CAdventureSaveManager*>(core.GetSaveManager());
    if (!saves)
        return false;
    const auto profile = core.ExecuteCommand("GetProfile", "");
    saves->ListSaves(profile ? profile->c_str() : "");
    // The index of the last entry: with three entries the script gets 2. With one entry or none no
    // notice is sent, yet the result is still true.
    const int32_t last = static_cast<int32_t>(saves->GetUserValues().size()) - 1;
    if (last > 0)
        Action("Interface", "Load", last);
    return true;
}

// ---- Save chunk 8 ----------------------------------------------------------------------

bool CAdventureInterface::SaveChunk(CByteWriter& out) const
{
    if (!SaveCombiHistory(out))
        return false;
    if (auto* dialogs = dynamic_cast<CAdventureDialogManager*>(GetCore()->GetDialogManager()))
        return dialogs->SaveToldRetorts(out);
    out.PutI32(0);
    return true;
}

bool CAdventureInterface::SaveChunk(std::FILE* file) const
{
    // The chunk is built in memory first, so nothing is written to the file if one of its parts
    // fails.
    CByteWriter out;
    if (!SaveChunk(out) || !file)
        return false;
    return std::fwrite(out.Bytes().data(), 1, out.Size(), file) == out.Size();
}

bool CAdventureInterface::LoadChunk(CByteReader& in)
{
    // A chunk that fails half-way leaves the history as it was.
    const std::vector<CombiFormula> previous = GetCombiHistory();
    if (!LoadCombiHistory(in))
        return false;
    bool loaded = false;
    if (auto* dialogs = dynamic_cast<CAdventureDialogManager*>(GetCore()->GetDialogManager())) {
        loaded = dialogs->LoadToldRetorts(in);
    } else {
        const int32_t count = in.ReadI32();
        // Without a dialogue manager there is nowhere to put retorts, so just an empty record is
        // accepted.
        loaded = in.Ok() && count == 0;
    }
    if (!loaded) {
        // Only the history needs restoring, because LoadToldRetorts leaves its registry unchanged
        // when it fails. The formulas are added again in their former order.
        ClearCombiHistory();
        for (const CombiFormula& formula : previous)
            AddCombiHistoryFormula(formula);
        LogMessage("Erreur( CAdventureInterface \\ LoadChunk ) : Erreur lecture repliques !");
    }
    return loaded;
}
