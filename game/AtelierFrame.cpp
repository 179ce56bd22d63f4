// The workshop page's frame, its widget events and its way out.
#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Compares without regard to case and only at the start of the name: "wonglet3" matches "WOnglet",
// while "unknowncmb1" does not match "knowncmb". A name shorter than the prefix fails on the
// length test.
bool StartsWith(const std::string& name, const char* prefix)
{
    const size_t length = strlen(prefix);
    return name.size() >= length && strncasecmp(name.c_str(), prefix, length) == 0;
}

// The engine's logical keys for Enter and the keypad's Enter.
constexpr int32_t kEnterKey = 28;
constexpr int32_t kPadEnterKey = 102;

}  // namespace

// ---- Widget events ---------------------------------------------------------------

bool CAtelierInterface::PreviousInDialog() const
{
    // True when either this page's HUD or the interface held in m_previous is in a dialogue;
    // m_previous may be null. Both ways out in SetItemState ask this first, so the page can't be
    // left during a dialogue.
    return GetWorkshopHud().IsInDialog() || (m_previous && m_previous->IsInDialog());
}

// Dispatches a widget event by kind first, then by widget name. Grid cells, tabs and slots act on
// the press, the page's buttons on the release, and enter and leave go to Hover. The first
// matching name wins and the rest are skipped.
void CAtelierInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    CInterface::SetItemState(widget, event, value);
    // The base class has already had the event by now, so disabled input stops only the workshop's
    // own reactions. Past this test the widget is known to be non-null.
    if (!m_inputEnabled || !widget || event == kDrop)
        return;
    CWorkshopHud& hud = GetWorkshopHud();
    const std::string& name = widget->GetName();
    // A click with value 2 leaves the page whichever widget it lands on. During a dialogue it is
    // swallowed without effect.
    if (event == kClic && value == 2) {
        if (!PreviousInDialog())
            LeaveWorkshop();
        return;
    }
    if (event == kClic && value == 1) {
        if (hud.IsWidget(widget, "BackToGame")) {
            if (!PreviousInDialog()) {
                hud.PlayBackSound("MI_SndBack");
                LeaveWorkshop();
            }
        } else if (StartsWith(name, "WOnglet")) {
            SelectTab(widget);
        } else if (StartsWith(name, "objinv")) {
            PressCell(widget);
        } else if (StartsWith(name, "voidinv")) {
            PressEmptyCell(widget);
        } else if (StartsWith(name, "voidcmb") || StartsWith(name, "objcmb") || StartsWith(name, "knowncmb") ||
                   StartsWith(name, "unknowncmb")) {
            OnFormulaSlotPress(widget);
        } else if (StartsWith(name, "objcap")) {
            PressHoldingSlot(widget);
        } else if (StartsWith(name, "voidca")) {
            PressEmptyHoldingSlot();
        } else if (widget == GetNamedWidget("Unmount")) {
            // Since widget is non-null, a named lookup that gives null can't match here or in the
            // release branch below.
            OnUnmountPress();
        }
        return;
    }
    if (event == kRelease && value == 1) {
        if (widget == GetNamedWidget("Up") || widget == GetNamedWidget("Down"))
            OnUpDownRelease(widget);
        else if (widget == GetNamedWidget("StoreAll"))
            StoreAll();
        else if (widget == GetNamedWidget("Menu"))
            OpenScreen("Menus");
        else if (widget == GetNamedWidget("Bricolage"))
            OpenScreen("CombiHistory");
        else if (widget == GetNamedWidget("Noeuds"))
            OpenScreen("Knots");
        else if (widget == GetNamedWidget("Carte"))
            m_openMapRequested = true;
        else if (widget == GetNamedWidget("Enigme") || strcasecmp(name.c_str(), "WEnigmeClose") == 0)
            hud.NotifyDisplayEnigme();
        else if (widget == GetNamedWidget("Objectifs"))
            GetCore()->GetScriptManager().ExecuteString("GullreachSayObjective()");
        else if (hud.IsWidget(widget, "TxtUp") || hud.IsWidget(widget, "TxtDown"))
            hud.ScrollText(widget);
        return;
    }
    if (event == kEnter || event == kLeave)
        Hover(widget, event == kEnter);
}

// Handles both directions, so what entering sets, leaving must undo. The cursor changes only with
// an empty hand; otherwise the cursor of the carried object would be replaced.
void CAtelierInterface::Hover(CWidget* widget, bool entering)
{
    const std::string& name = widget->GetName();
    const bool emptyHand = Inventory().GetHand().name.empty();
    if (StartsWith(name, "objinv")) {
        if (emptyHand)
            m_cursorKind = entering ? kCursorTake : kCursorNormal;
        CSprItem* sprite = dynamic_cast<CSprItem*>(widget->GetItem());
        // Frame 2 is the third frame, so a sprite with one or two frames is left as it is. This
        // highlight, unlike the cursor, also works while an object is in hand.
        if (sprite && sprite->GetFrameCount() > 2)
            sprite->SetCurrentFrame(entering ? 2 : 0);
    } else if (StartsWith(name, "WOnglet")) {
        entering ? SetHoverText(76) : ClearHoverText();
    } else if (StartsWith(name, "objcmb") || StartsWith(name, "knowncm") || StartsWith(name, "unknowncmb")) {
        OnFormulaSlotHover(widget, entering);
    } else if (StartsWith(name, "objdecmb") || StartsWith(name, "knowndecm")) {
        // These names need their own test: "objdecmb" doesn't start with "objcmb", nor "knowndecm"
        // with "knowncm".
        OnDecombinationSlotHover(widget, entering);
    } else if (widget == m_holdingSlots[0]) {
        if (entering) {
            SetHoverText(74);
            // The take cursor appears only when there is something to take and a free hand to take
            // it. Leaving resets the cursor without looking at the holding slot, which may have
            // been emptied in the meantime.
            if (!Inventory().GetHolding().empty() && emptyHand)
                m_cursorKind = kCursorTake;
        } else {
            ClearHoverText();
            if (emptyHand)
                m_cursorKind = kCursorNormal;
        }
    } else if (widget == GetNamedWidget("Unmount")) {
        CSprItem* key = dynamic_cast<CSprItem*>(widget->GetItem());
        if (key && key->GetFrameCount() > 1)
            key->SetCurrentFrame(entering ? 1 : 0);
        entering ? SetHoverText(87) : ClearHoverText();
    } else if (widget == GetNamedWidget("Up") || widget == GetNamedWidget("Down")) {
        entering ? SetHoverText(85) : ClearHoverText();
    } else if (widget == GetNamedWidget("StoreAll")) {
        entering ? SetHoverText(1295) : ClearHoverText();
    } else if (widget == GetNamedWidget("Avatar")) {
        if (emptyHand)
            m_cursorKind = entering ? kCursorAvatar : kCursorNormal;
        entering ? SetHoverText(3781) : ClearHoverText();
    }
}

void CAtelierInterface::SetHoverText(int32_t stringId)
{
    // The hover text shows only while nothing is in hand.
    if (!Inventory().GetHand().name.empty())
        return;
    GetWorkshopHud().ShowDialogText(Text(stringId), kHoverColour);
}

void CAtelierInterface::ClearHoverText()
{
    // With an object in hand the dialogue text is left alone, so leaving a widget can't wipe that
    // object's description.
    if (!Inventory().GetHand().name.empty())
        return;
    GetWorkshopHud().ShowDialogText(" ", kHoverColour);
}

// ---- Leaving and other screens ------------------------------------------------------

void CAtelierInterface::LeaveWorkshop()
{
    CWorkshopInventory& inventory = Inventory();
    CCore& core = *GetCore();
    // The carried object is redisplayed through the inventory and released from the mouse before
    // the screen closes.
    if (CSprItem* sprite = inventory.GetHandSprite()) {
        inventory.DisplayHand(sprite);
        inventory.DetachMouseLink();
    }
    const std::string& hand = inventory.GetHand().name;
    // The scene's script hears of the hand only if it differs from the one at opening. Coming in
    // with an empty hand and leaving with "rope" posts "rope"; putting it back before leaving
    // posts nothing.
    if (hand != inventory.GetHandAtOpening()) {
        if (const CScene* scene = core.GetCurScene())
            core.GetScriptManager().PostActionNotify(scene->GetScriptId(), hand.c_str(), "ObjectInHandChanged", 0, 0);
        // Updated even when there is no current scene to notify, so the same change is not
        // reported later.
        inventory.SetHandAtOpening(hand);
    }
    GetWorkshopHud().DisplayEnigme(false);
    core.RequestSceneRefresh();
    core.CloseScreen();
}

// Prepares the page for another screen but does not create it; OpenScreen does that afterwards.
// The HUD is restored here and hidden again by ReturnFromScreen.
void CAtelierInterface::OpenScreenFromWorkshop(const std::string& name)
{
    CWorkshopHud& hud = GetWorkshopHud();
    hud.ResetTextScroll();
    hud.RestoreHud();
    // Counted down by ReturnFromScreen, called from Update: the first call takes 2 to 1 and stops,
    // the second reaches 0 and rebuilds the page.
    m_returnCountdown = 2;
    m_openedScreen = name;
    CCore& core = *GetCore();
    if (core.GetCursorAttachment())
        Inventory().DetachMouseLink();
}

void CAtelierInterface::OpenScreen(const std::string& name)
{
    OpenScreenFromWorkshop(name);
    GetCore()->CreateInterface(name.c_str());
}

void CAtelierInterface::ReturnFromScreen()
{
    // Zero means no return is pending, which is the usual case on each frame.
    if (m_returnCountdown <= 0)
        return;
    if (--m_returnCountdown != 0)
        return;
    OnKnotScreenClosed();
    m_openedScreen.clear();
    CWorkshopHud& hud = GetWorkshopHud();
    Inventory().DisplayHand(nullptr);
    hud.HideHud(m_root);
    hud.ShowWorkshopLayout();
    if (Inventory().GetHandSprite()) {
        AttachObjectInHand();
        // Resetting the previous serial makes UpdateHandDescription see a changed hand and set the
        // description again.
        Inventory().SetPreviousHandSerial(0);
    }
}

// ---- The frame ----------------------------------------------------------------------------

void CAtelierInterface::Update(int32_t time)
{
    CCore& core = *GetCore();
    CWorkshopInventory& inventory = Inventory();
    CWorkshopHud& hud = GetWorkshopHud();
    if (m_water)
        m_water->Update(time);
    // A one-shot flag, cleared even if there is no sprite. The old mouse link is dropped before
    // the object is attached anew.
    if (inventory.IsHandRestored()) {
        inventory.SetHandRestored(false);
        if (inventory.GetHandSprite()) {
            inventory.DisplayHand(nullptr);
            inventory.DetachMouseLink();
            AttachObjectInHand();
        }
    }
    ReturnFromScreen();
    if (CDecor* decor = core.GetCurDecor())
        decor->UpdateSound();
    if (CScene* scene = core.GetCurScene())
        scene->UpdateSound();
    CInterface::Update(time);
    hud.UpdateTextWork();
    UpdateFlights();
    UpdateFormulaMachines(Now());
    RefreshHoldingArea();
    inventory.UpdateTimedObjects();
    RefreshInventoryGrid();
    UpdatePanel();
    // -1 means nothing is waiting. Resetting it after the call makes each voice-over go out once.
    if (m_pendingVoiceOver != -1) {
        hud.NotifyVoiceOver(m_speaker, m_pendingVoiceOver);
        m_pendingVoiceOver = -1;
    }
    UpdateHandDescription();
    core.GetInputSwitch().Set(m_inputEnabled);
    // kCursorHand is the only cursor kind that may keep an object attached to the mouse, so the
    // link is cut before any other kind is set.
    if (m_cursorKind != kCursorHand && core.GetCursorAttachment())
        inventory.DetachMouseLink();
    core.SetCurCursor(m_cursorKind);
    if (m_scriptId != -1)
        core.GetScriptManager().ScriptUpdate(m_scriptId, time);
    // Set by releasing "Carte" and handled here, after the script's own update. The request is
    // cleared even when the page has no script, so it can't linger.
    if (m_openMapRequested) {
        m_openMapRequested = false;
        if (m_scriptId != -1)
            core.GetScriptManager().ActionNotifyScript(m_scriptId, "Interface", "OpenMap", 0, 0);
    }
    UpdateHints();
}

// Acts on the moment of pressing, not on holding, by comparing with the states saved at the end of
// the previous call. It therefore has to run every frame.
void CAtelierInterface::UpdateHints()
{
    CCore& core = *GetCore();
    const auto& buttons = core.GetMouseButtons();
    const bool left = buttons[0] != 0;
    const bool middle = buttons[2] != 0;
    const CKeyboard& keyboard = GetKeyboard();
    const bool keys = keyboard.IsEngineKeyDown(kEnterKey) || keyboard.IsEngineKeyDown(kPadEnterKey);
    // The left button must be up both now and on the previous frame. If middle goes down while
    // left is held, releasing left later triggers nothing, because middle already counts as down.
    const bool middlePressed = middle && !m_middleWasDown && !left && !m_leftWasDown;
    if (middlePressed || (keys && !m_hintKeysDown)) {
        CScriptFunction::SetGlobalNumber("nTipsEnigme", 2.0f);
        GetWorkshopHud().NotifyDisplayEnigme();
    }
    // Both Enter keys share this flag, so pressing one while the other is held doesn't count as a
    // new press.
    m_hintKeysDown = keys;
    m_middleWasDown = middle;
    m_leftWasDown = left;
}

// Runs the panel as a small state machine: 0 closed, 5 start opening, 10 opening, 20 open, 25
// start closing, 30 closing. States 5 and 25 last a single call, so their sound is sent once.
// Without a sprite the states still advance.
void CAtelierInterface::UpdatePanel()
{
    CWidget* volet = GetNamedWidget("WVolet");
    CSprItem* panel = volet ? dynamic_cast<CSprItem*>(volet->GetItem()) : nullptr;
    const CCombiManager* combi = Combi();
    const size_t open = combi ? combi->GetOpenCombinations().size() : 0;
    // Only crossing zero matters: going from 0 to 1 open combinations starts the opening, 1 to 2
    // changes nothing, and 2 to 0 starts the closing. A missing combination manager counts as
    // zero.
    if (m_previousOpenCount == 0 && open > 0)
        m_panelState = 5;
    else if (m_previousOpenCount > 0 && open == 0)
        m_panelState = 25;
    m_previousOpenCount = open;
    // Index of the last frame, 11 for a sprite of 12 frames. The clamp keeps it at 0 for a sprite
    // without frames.
    const int32_t last = panel ? std::max(0, panel->GetFrameCount() - 1) : 0;
    switch (m_panelState) {
    case 0:
        if (panel) {
            panel->SetAnimated(false);
            panel->SetCurrentFrame(0);
        }
        break;
    case 5:
        if (panel) {
            panel->SetLoop(false);
            panel->SetReverse(false);
            // If the panel is still closing, its animation is running and is not restarted, so it
            // turns round from the frame it has reached.
            if (!panel->IsAnimated())
                panel->RestartAnimation();
            panel->SetAnimated(true);
        }
        GetWorkshopHud().NotifySoundEvent("N_OuvZoneMontage");
        m_panelState = 10;
        break;
    case 10:
        if (!panel || panel->GetCurrentFrame() >= last) {
            if (panel)
                panel->SetAnimated(false);
            m_panelState = 20;
        }
        break;
    case 25:
        if (panel) {
            panel->SetLoop(false);
            panel->SetReverse(true);
            // Backward play has to start from the last frame. Closing a half-opened panel
            // therefore jumps to fully open first.
            panel->SetCurrentFrame(last);
            panel->SetAnimated(true);
        }
        GetWorkshopHud().NotifySoundEvent("N_FermeZoneMontage");
        m_panelState = 30;
        break;
    case 30:
        // Played backward without the loop, the sprite rests on frame 0 at the end.
        if (!panel || panel->GetCurrentFrame() <= 0) {
            if (panel) {
                panel->SetAnimated(false);
                // Forward direction and frame 0 are put back, leaving the sprite ready for the
                // next opening.
                panel->SetReverse(false);
                panel->SetCurrentFrame(0);
            }
            m_panelState = 0;
        }
        break;
    default:
        break;
    }
}

void CAtelierInterface::UpdateHandDescription()
{
    CWorkshopInventory& inventory = Inventory();
    CWorkshopHud& hud = GetWorkshopHud();
    if (inventory.GetHand().name.empty() || hud.IsTimedDialogTextRunning()) {
        // Zeroing the previous serial while timed text runs makes the description come back once
        // that text ends, although the hand hasn't changed.
        inventory.SetPreviousHandSerial(0);
        return;
    }
    // Combination states 8 to 10 hold the description back in the same way, and it returns after
    // them.
    if (m_combinationState >= 8 && m_combinationState <= 10) {
        inventory.SetPreviousHandSerial(0);
        return;
    }
    // An unchanged serial means the text is already set, so it isn't rebuilt and set again on
    // every frame.
    if (inventory.GetHandSerial() == inventory.GetPreviousHandSerial())
        return;
    inventory.SetPreviousHandSerial(inventory.GetHandSerial());
    const std::string description = inventory.BuildHandDescription();
    hud.SetScrollText(&description);
}

// Builds no description itself. It passes null as the scroll text when the hand is empty, timed
// text is running or the combination state is 8 to 10; otherwise it leaves the text to
// UpdateHandDescription.
void CAtelierInterface::RefreshHandDescription()
{
    const bool dialogue = m_combinationState >= 8 && m_combinationState <= 10;
    if (!Inventory().GetHand().name.empty() && !GetWorkshopHud().IsTimedDialogTextRunning() && !dialogue)
        return;
    GetWorkshopHud().SetScrollText(nullptr);
}
