#pragma once
#include "core/Core.h"
#include "game/AdventureDialogManager.h"
#include "ui/ColorFilter.h"
#include "ui/Transition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CCombiManager;

// The game's engine core: installed as the core singleton before the engine
// starts, it gives the engine the game's start-up, its screens and
// transitions, its command words, its profiles, its mouse sampling and video
// skipping, and two full-screen colour filters with a version overlay.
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
    // The engine's end of frame, then, when the frame was drawn, the filters
    // and the version overlay.
    void EndFrame(bool draw) override;
    void DrawVersion(bool draw);
    // Around display resets: the filters and the transition's pictures too.
    void ReleaseGlobalItems() override;
    void RestoreGlobalItems() override;
    void Release() override;
    // The game's restart hook, called once the engine has reset the saved
    // variables and the scripts: the engine's capture tool is never made.
    void ReInit() override { OnReInitGame(); }
    void OnReInitGame();
    // A click or the space bar skips a video; the click that skipped it
    // reaches nothing else while it is held.
    bool IsVideoSkipRequested(const char* video, bool flag) override;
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
    void OfferTheMenuWhenNoPlaceIsLeft();
    // The command word "SendLeftClick": the left button is down for one frame.
    void SendLeftClick() { m_syntheticLeftClick = true; }
    // The game's dialogue manager, made at start-up; the engine's text
    // commands (dialogues, music) need it.
    CAdventureDialogManager* GetGameDialogManager() const { return m_dialogue.get(); }

    // The game's screens by name, without case ("Atelier", "CombiHistory",
    // "MsgBox", "Comics", "Galerie"); queued to open at the next frame. Null for a name the game
    // has no screen for.
    CScriptOwner* CreateInterface(const char* name) override;
    // Opens the comics screen with a comics script.
    virtual void ComicsCommand(const std::string& script);
    // Opens the game's question with the string ids of its text and of its
    // three button labels (-1 for none), the order the command word "MsgBox"
    // gives them in.
    void OpenMsgBox(int32_t text, int32_t button1, int32_t button2, int32_t button3);

    // The game's command words, then the engine's (AdventureCoreCommands.cpp).
    std::optional<std::string> ExecuteCommand(const char* word, const char* argument) override;

    // ---- Profiles (AdventureCoreProfiles.cpp) --------------------------------
    // A folder under "Users" with its config.ini and the initial settings;
    // false when the folder exists or cannot be made (nothing changes then).
    bool CreateProfile(const std::string& name);
    // Makes the profile current and applies its display, speed, master
    // volume and subtitle settings; false for a name that is not a profile
    // name.
    bool SetProfile(const std::string& name);
    // The key's value in the profile's config.ini; none when absent or empty.
    std::optional<std::string> GetProfileOption(const std::string& profile, const std::string& key) const;
    bool SetProfileOption(const std::string& profile, const std::string& key, const std::string& value);
    // The panorama's turning speed and mouse velocity of "0" to "4"; any
    // other character changes nothing.
    static void SetPanoramaSpeed(char digit);
    // The engine option "nProfiles".
    int32_t GetProfileCount() const;
    const std::string& GetProfile() const { return m_profile; }
    // Letters, digits, blanks, '_' and '-', at most 64: a name that stays
    // inside the players' folder.
    static bool IsProfileName(const std::string& name);
    // A file of the profile's folder; none for a name that is not a profile
    // name.
    static std::optional<std::string> ProfileFile(const std::string& name, const char* file);
    // The profile's config.ini; none for a name that is not a profile name.
    static std::optional<std::string> ProfileSettingsFile(const std::string& name);
    // The gallery's list of the media unlocked in a profile.
    static constexpr char kMediaList[] = "Media.ini";
    // "GalleryAdd": the media line goes once at the end of the current
    // profile's gallery list; false, with the list unchanged, when it cannot.
    bool AddGalleryMedia(const std::string& line);

    // ---- Filters and overlay ---------------------------------------------------
    bool IsColorFilterEnabled() const { return m_colorFilterEnabled; }
    bool IsFadeFilterEnabled() const { return m_fadeFilterEnabled; }
    uint32_t GetColorFilterColour() const { return m_colorFilterColour; }
    uint32_t GetFadeFilterColour() const { return m_fadeFilterColour; }
    void EnableColorFilter(bool on) { m_colorFilterEnabled = on; }
    void EnableFadeFilter(bool on) { m_fadeFilterEnabled = on; }
    void SetColorFilterColour(uint32_t colour);
    void SetFadeFilterColour(uint32_t colour);
    // The version overlay "v<major>.<minor><patch>" at the bottom left.
    static bool IsVersionShown() { return s_versionShown; }
    static void ShowVersion(bool on) { s_versionShown = on; }

private:
    // Start-up after the engine's: subtitles, dialogue, profile, filters,
    // menu, message box, cursors, title, settings and the first screen.
    void StartGame();
    // The game's part of the release, first in the destructor too.
    void ReleaseGame();
    void CreateGameSubtitleItem();
    void SetCursorLoops();
    void ApplyStartupSettings();
    // The profile's integer setting, or fallback when it is absent or empty.
    int32_t ProfileNumber(const char* key, int32_t fallback);

    static inline bool s_versionShown = false;
    std::unique_ptr<CTxtItem> m_subtitle;
    std::unique_ptr<CAdventureDialogManager> m_dialogue;
    std::string m_profile;
    std::string m_profileAnswer;
    bool m_colorFilterEnabled = false;
    CColorFilter m_colorFilter{0};
    uint32_t m_colorFilterColour = 0x80000000;
    bool m_fadeFilterEnabled = false;
    CColorFilter m_fadeFilter{1};
    uint32_t m_fadeFilterColour = 0x80000000;
    bool m_videoSkipLatch = false;
    std::unique_ptr<CTransition> m_transitionObject;
    // The workshop's rule book, until the in-game interface makes its own;
    // the inventory forgets it when it goes.
    struct CombiManagerRelease {
        void operator()(CCombiManager* manager) const;
    };
    std::unique_ptr<CCombiManager, CombiManagerRelease> m_combiManager;
    bool m_syntheticLeftClick = false;
    // The menu was asked for and has not opened since.
    bool m_menuOffered = false;
    uint8_t m_sampledButtons[3] = {};
};
