#pragma once
#include "game/AdventureCore.h"
#include "game/Atelier.h"
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "tests/support/CoreInstall.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprItem;

// An in-game interface that notes what the workshop asks of it, one line a
// request ("sound:N_Erreur", "timed:<text>", "hide", "restore", ...).
class CRecordingHud : public CWorkshopHud {
public:
    std::vector<std::string> log;
    bool dialogue = false;
    bool timedText = false;
    std::vector<std::string> history;
    std::vector<std::string> scrollTexts;
    CWidget* backToGame = nullptr;
    CWidget* enigme = nullptr;

    void HideHud(CWidgetContainer*) override { log.push_back("hide"); }
    void RestoreHud() override { log.push_back("restore"); }
    void ShowWorkshopLayout() override { log.push_back("layout"); }
    bool IsInDialog() override { return dialogue; }
    void ShowDialogText(const std::string& text, uint32_t) override { log.push_back("hover:" + text); }
    void ShowTimedDialogText(const std::string& text, uint32_t milliseconds, uint32_t) override
    {
        log.push_back("timed:" + text + "@" + std::to_string(milliseconds));
    }
    bool IsTimedDialogTextRunning() override { return timedText; }
    void SetScrollText(const std::string* text) override { scrollTexts.push_back(text ? *text : "<none>"); }
    void NotifySoundEvent(const std::string& name) override { log.push_back("sound:" + name); }
    void NotifyVoiceOver(const std::string& speaker, int32_t id) override
    {
        log.push_back("voice:" + speaker + ":" + std::to_string(id));
    }
    void NotifyDisplayEnigme() override { log.push_back("enigme"); }
    void DisplayEnigme(bool show) override { log.push_back(show ? "panel:1" : "panel:0"); }
    CWidget* GetEnigmeWidget() override { return enigme; }
    void PlayBackSound(const std::string& name) override { log.push_back("back:" + name); }
    bool IsWidget(const CWidget* widget, const char* name) override
    {
        return std::string(name) == "BackToGame" && widget && widget == backToGame;
    }
    void AddCombiHistoryRecord(const CombiFormula&) override { history.push_back("record"); }
    bool IsCombiHistoryEmpty() override { return history.empty(); }
    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override
    {
        log.push_back(std::string("hud:") + command + "(" + (argument ? argument : "") + ")");
        return std::string("hud");
    }
    // The lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;
};

// The game core of the workshop tests: it notes the screens asked for and
// opens only the workshop.
class CAtelierTestCore : public CAdventureCore {
public:
    using CAdventureCore::CAdventureCore;
    std::vector<std::string> screens;
    std::vector<std::string> comics;
    CScriptOwner* CreateInterface(const char* name) override
    {
        screens.push_back(name ? name : "");
        return nullptr;
    }
    void ComicsCommand(const std::string& script) override { comics.push_back(script); }
    void SetFramesPerSecond(float fps) { m_framesPerSecond = fps; }
};

// A started game core over a temporary install with the workshop's scripts,
// a string table, sprites for the objects and the tabs, the objects' items
// (global and on the main interface, with descriptions), the rule book and a
// recording in-game interface; the clock is driven by hand. Open() opens the
// workshop the way the core does.
class CAtelierFixture {
public:
    CAtelierFixture();
    ~CAtelierFixture();
    CAtelierFixture(const CAtelierFixture&) = delete;
    CAtelierFixture& operator=(const CAtelierFixture&) = delete;

    // The description string id of an object's item (100 + its index).
    static int32_t DescriptionId(const std::string& object);
    static const std::vector<std::string>& Objects();

    // The scene "Camp" current; its script adds what it hears to HEARD as
    // "action:name;".
    bool EnterScene();
    bool Open();
    void Close();
    // One workshop frame at the current clock.
    void Frame();
    void Advance(uint32_t milliseconds);
    // The clock in milliseconds since it started (2^32 and more wrap).
    void SetClock(uint64_t milliseconds);
    uint32_t Now() const;

    CAtelierInterface& Page() const { return *m_atelier->GetPage(); }
    CWidget* Named(const std::string& name) const;

    CCoreInstall install;
    CAtelierTestCore* core = nullptr;
    CRecordingHud hud;
    CCombiManager combi;
    std::unique_ptr<CAtelier> m_atelier;
};
