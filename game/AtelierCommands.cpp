// The workshop's command words (the scripts' SendCommandInterface).
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "ui/Widget.h"

#include <strings.h>

namespace {

std::optional<std::string> Answer(bool yes) { return std::string(yes ? "1" : "0"); }

}  // namespace

// Compares the word without regard to case. Words that also matter to the in-game interface change
// the workshop's state here and are then forwarded, so the answer is that interface's; questions
// about the hand or the machines are answered here with "1" or "0". An unknown word is simply
// forwarded.
std::optional<std::string> CAtelierInterface::ExecuteCommand(const char* command, const char* argument)
{
    if (!command)
        return std::nullopt;
    const std::string arg = argument ? argument : "";
    CWorkshopInventory& inventory = Inventory();
    auto is = [command](const char* word) { return strcasecmp(command, word) == 0; };
    auto forward = [&] { return GetWorkshopHud().ExecuteCommand(command, argument); };
    auto enable = [this](const char* name, bool on) {
        CWidget* widget = GetNamedWidget(name);
        if (widget && widget->IsEnabled() != on)
            widget->Enable(on);
    };
    if (is("QuitAtelier")) {
        LeaveWorkshop();
        return forward();
    }
    if (is("IsInAtelier"))
        return Answer(true);
    // A timer can be armed while both states are 0, between the end of the consequences and the
    // wait, so the states alone would not show it.
    if (is("IsAtelierBusy"))
        return Answer(m_combinationState != 0 || m_decombinationState != 0 || m_combinationTimerArmed ||
                      m_decombinationTimerArmed);
    if (is("IsCursorVisible"))
        return Answer(m_inputEnabled);
    if (is("StartOfDial")) {
        m_inputEnabled = false;
        // State 8 idles the combination machine until EndOfDial. States 9 and 10 are kept because
        // they tell EndOfDial where a recipe's own remark must lead: 9 to the comics in state 4,
        // 10 to the timer in state 6.
        if (m_combinationState != 9 && m_combinationState != 10)
            m_combinationState = 8;
        return forward();
    }
    if (is("EndOfDial")) {
        if (m_combinationState == 8) {
            m_inputEnabled = true;
            m_combinationState = 0;
        } else if (m_combinationState == 9) {
            m_inputEnabled = false;
            m_combinationState = 4;
        } else if (m_combinationState == 10) {
            m_inputEnabled = false;
            m_combinationState = 6;
        }
        // The other machine works likewise: 6 returns to idle with input on, 7 goes on to the
        // comics in state 4.
        if (m_decombinationState == 6) {
            m_inputEnabled = true;
            m_decombinationState = 0;
        } else if (m_decombinationState == 7) {
            m_inputEnabled = false;
            m_decombinationState = 4;
        }
        return forward();
    }
    if (is("HasDraggedItem"))
        return Answer(!inventory.GetHand().name.empty());
    if (is("IsDraggedItem"))
        return Answer(!inventory.GetHand().name.empty() && inventory.GetHand().name == arg);
    if (is("IsDraggedItemAObjectOfClass")) {
        const CCombiManager* combi = Combi();
        return Answer(combi && !inventory.GetHand().name.empty() &&
                      combi->IsObjectOfClass(arg, inventory.GetHand().name));
    }
    if (is("LeaveDraggedItem")) {
        m_cursorKind = kCursorNormal;
        inventory.ClearObjectInHand();
        ClearHoverText();
        return forward();
    }
    if (is("RemoveItemFromInventory") || is("RemoveItemsFromInventory")) {
        // Noted before the removal, which may take the object out of the hand; the cursor is reset
        // only if the hand held it and is now empty.
        const bool handHeld = inventory.GetHand().name == arg && !arg.empty();
        inventory.RemoveObjectFromInventory(arg, is("RemoveItemFromInventory"));
        if (handHeld && inventory.GetHand().name.empty()) {
            m_cursorKind = kCursorNormal;
            ClearHoverText();
        }
        RefreshAfterChange();
        return std::string("1");
    }
    if (is("DisableMenuButtons")) {
        for (const char* name : {"Menu", "Bricolage", "Noeuds", "Carte", "Enigme"})
            enable(name, false);
        return forward();
    }
    if (is("EnableKnotButton") || is("EnableMapButton")) {
        // Only an argument starting with 1 enables; an empty or missing one disables.
        enable(is("EnableKnotButton") ? "Noeuds" : "Carte", !arg.empty() && arg[0] == '1');
        return forward();
    }
    return forward();
}
