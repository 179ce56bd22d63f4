#pragma once
#include "core/Core.h"
#include "game/AdventureDialogManager.h"
#include "ui/Transition.h"

#include <cstdint>

class CCombiManager;
#include <memory>
#include <string>

// The game's engine core: installed as the core singleton before the engine
// starts, it gives the engine the game's start-up and its mouse sampling.
class CAdventureCore : public CCore {
public:
    CAdventureCore();
    // config.ini is read beside executablePath (tests, tools).
    explicit CAdventureCore(const std::string& executablePath);
    ~CAdventureCore() override;

    // Makes the game core, installs it and starts the engine on it; false when
    // the engine refuses to start (the core stays installed for shutdown).
    static bool Startup();
    static bool Startup(const std::string& executablePath);
    // The engine message box: its frame and the four button definitions.
    static void ConfigureMessageBox();
    // The game's thirteen font slots.
    static const FontRecord* GetFontTable();
    static uint8_t GetFontTableSize();

    void BeginFrame() override;
    void Release() override;
    // The transition of a kind: a cross-fade or a black fade with the
    // kind's duration, the panorama camera locked while it runs; null for a
    // kind without one (the previous transition then stays).
    CTransition* CreateTransition(int32_t kind) override;
    // Unlocks the camera and keeps the transition until the next one is made.
    void ReleaseTransition(CTransition* transition) override;
    CTransition* GetKeptTransition() const { return m_transitionObject.get(); }

    // The disc prompt's text (string 1315) and caption (string 1300).
    std::string GetDiscPromptText(int32_t disc) override;
    std::string GetDiscLabelText() override;
    // The first drive from C: to Z: whose disc carries the label of string
    // 1313 made with the disc number (case aside); 0 when none does.
    int32_t FindDiscDrive(int32_t disc) override;
    // text with its first number conversion (%d, %i or %u, with flags and
    // width) made with value; "%%" is a percent sign and any other conversion
    // stays as written, so a text from the data cannot make it read more.
    static std::string FormatNumberText(const std::string& text, int32_t value);

    // The button bytes of the core come from the framework's mouse: left,
    // right and middle, each also kept as the previous frame's sample.
    void SampleMouseButtons();
    // The command word "SendLeftClick": the left button is down for one frame.
    void SendLeftClick() { m_syntheticLeftClick = true; }
    // The game's dialogue manager, made at start-up; the engine's text
    // commands (dialogues, music) need it.
    CAdventureDialogManager* GetGameDialogManager() const { return m_dialogue.get(); }

    // The game's screens by name, without case ("Atelier", "CombiHistory",
    // "MsgBox", "Comics"); queued to open at the next frame. Null for a name the game
    // has no screen for.
    CScriptOwner* CreateInterface(const char* name) override;
    // Opens the comics screen with a comics script.
    virtual void ComicsCommand(const std::string& script);

private:
    std::unique_ptr<CAdventureDialogManager> m_dialogue;
    std::unique_ptr<CTransition> m_transitionObject;
    // The workshop's rule book, until the in-game interface makes its own;
    // the inventory forgets it when it goes.
    struct CombiManagerRelease {
        void operator()(CCombiManager* manager) const;
    };
    std::unique_ptr<CCombiManager, CombiManagerRelease> m_combiManager;
    bool m_syntheticLeftClick = false;
    uint8_t m_sampledButtons[3] = {};
};
