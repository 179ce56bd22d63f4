#pragma once
#include "game/AdventureInterface.h"
#include "game/WorkshopHud.h"

class CWidgetContainer;

// What the workshop asks of the in-game interface, answered by the in-game
// interface itself: its widgets lent to the workshop's root and given back
// as they were, its text panel, scrolling text and puzzle panel, the
// notifications to its script and the combination history. The in-game
// interface installs one while it exists.
class CAdventureWorkshopHud : public CWorkshopHud {
public:
    explicit CAdventureWorkshopHud(CAdventureInterface& hud) : m_hud(hud) {}

    void HideHud(CWidgetContainer* target) override;
    void RestoreHud() override;
    void ShowWorkshopLayout() override;
    void ShowTextArea(bool show) override;
    void ClearTextArea() override;
    void ResetTextScroll() override { m_hud.ResetTextScroll(); }
    bool IsInDialog() override { return m_hud.IsInDialog(); }
    void StopDialog() override { m_hud.StopDialog(); }
    void ShowDialogText(const std::string& text, uint32_t colour) override;
    void ShowTimedDialogText(const std::string& text, uint32_t milliseconds, uint32_t colour) override;
    bool IsTimedDialogTextRunning() override { return m_hud.IsTimedTextRunning(); }
    void SetScrollText(const std::string* text) override;
    void ScrollText(CWidget* arrow) override { m_hud.ScrollText(arrow); }
    void UpdateTextWork() override;
    void NotifySoundEvent(const std::string& name) override { m_hud.NotifySoundEvent(name.c_str(), 0); }
    void NotifyVoiceOver(const std::string& speaker, int32_t id) override;
    void NotifyDisplayEnigme() override { m_hud.NotifyDisplayEnigme(); }
    void DisplayEnigme(bool show) override { m_hud.DisplayEnigme(show); }
    void SetEnigmePosition(float x, float y) override;
    bool HasEnigmeTexts() override { return !m_hud.GetEnigme().IsEmpty(); }
    CWidget* GetEnigmeWidget() override;
    void PlayBackSound(const std::string& name) override;
    void ShowCursor(bool show) override { m_hud.ShowCursor(show); }
    bool IsWidget(const CWidget* widget, const char* name) override;
    void AddCombiHistoryRecord(const CombiFormula& formula) override;
    bool IsCombiHistoryEmpty() override;
    void ReleaseSurfaces() override { m_hud.ReleaseSurfaces(); }
    void RestoreSurfaces() override { m_hud.RestoreSurfaces(); }
    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override
    {
        return m_hud.ExecuteCommand(command, argument);
    }
    void SaveEnigmeList(CByteWriter& out) override;
    bool LoadEnigmeList(CByteReader& in) override;

    // Whether the widgets are lent now.
    bool IsLent() const { return m_target != nullptr; }

private:
    CAdventureInterface& m_hud;
    CAdventureInterface::HudState m_state;
    // The container the widgets are lent to; null while they are home.
    CWidgetContainer* m_target = nullptr;
};
