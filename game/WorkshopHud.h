#pragma once
#include <cstdint>
#include <optional>
#include <string>

class CByteReader;
class CByteWriter;
class CWidget;
class CWidgetContainer;
struct CombiFormula;

// What the workshop asks of the in-game interface while it is open: the
// widgets it lends, its text
// panels and the notifications it sends to its script. The in-game
// interface installs itself with SetWorkshopHud; until then (and in tools)
// a silent one answers.
class CWorkshopHud {
public:
    virtual ~CWorkshopHud() = default;

    // Lends its widgets to root, keeping their state; gives them back.
    virtual void HideHud(CWidgetContainer*) {}
    virtual void RestoreHud() {}
    // Text mode 0, "TxtInfo" hidden, the text area, "TxtUp", "FondDuTexte"
    // and "TxtDown" shown, "InHand" and "Taken" hidden and the "BackToGame"
    // buttons shown: how the workshop wants the lent widgets.
    virtual void ShowWorkshopLayout() {}
    // The text area's own visibility and its text.
    virtual void ShowTextArea(bool) {}
    virtual void ClearTextArea() {}
    virtual void ResetTextScroll() {}
    virtual bool IsInDialog() { return false; }
    virtual void StopDialog() {}
    // The current text panel (vertical alignment 2).
    virtual void ShowDialogText(const std::string&, uint32_t) {}
    virtual void ShowTimedDialogText(const std::string&, uint32_t, uint32_t) {}
    virtual bool IsTimedDialogTextRunning() { return false; }
    // The scrolling text: the hand's description, emptied with null.
    virtual void SetScrollText(const std::string*) {}
    virtual void ScrollText(CWidget*) {}
    virtual void UpdateTextWork() {}
    virtual void NotifySoundEvent(const std::string&) {}
    virtual void NotifyVoiceOver(const std::string&, int32_t) {}
    virtual void NotifyDisplayEnigme() {}
    virtual void DisplayEnigme(bool) {}
    virtual void SetEnigmePosition(float, float) {}
    virtual bool HasEnigmeTexts() { return false; }
    // The puzzle panel's widget (kept on top of the workshop's widgets).
    virtual CWidget* GetEnigmeWidget() { return nullptr; }
    virtual void PlayBackSound(const std::string&) {}
    virtual void ShowCursor(bool) {}
    // Its lent widget of that name ("BackToGame", "TxtUp", "TxtDown").
    virtual bool IsWidget(const CWidget*, const char*) { return false; }
    // The combination history (a made recipe's formula).
    virtual void AddCombiHistoryRecord(const CombiFormula&) {}
    virtual bool IsCombiHistoryEmpty() { return true; }
    // Its own device surfaces (its items and the item held at the cursor)
    // around a display reset, which the core asks of the current page only.
    virtual void ReleaseSurfaces() {}
    virtual void RestoreSurfaces() {}
    // Its command words.
    virtual std::optional<std::string> ExecuteCommand(const char*, const char*) { return std::nullopt; }
    // The puzzle panel's texts in the workshop's save record.
    virtual void SaveEnigmeList(CByteWriter&) {}
    // False (and nothing changed) for a damaged record.
    virtual bool LoadEnigmeList(CByteReader&) { return true; }
};

// The installed one; a silent one when none is.
CWorkshopHud& GetWorkshopHud();
// null goes back to the silent one.
void SetWorkshopHud(CWorkshopHud* hud);
