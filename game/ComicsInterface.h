#pragma once
#include "core/Interface.h"
#include "game/AdventureInterface.h"

#include <cstdint>

class CComics;
class CSprItem;

// The page that plays a comics: each frame of the owner's sprite fades in
// over the frames before it, advancing after its time or at a click; a
// frame's voice or caption goes through the in-game interface, whose widgets
// the page borrows. After the last frame, once no voice is pending, the page
// closes its screen and tells its script and the scene's "ComicsEnd".
class CComicsInterface : public CInterface {
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;
    static constexpr int32_t kOpaque = 31;
    static constexpr uint32_t kFadeStep = 62;
    // Voice states besides a voice's string id.
    static constexpr int32_t kNoVoice = -1;
    static constexpr int32_t kCaptionShown = -2;

    CComicsInterface() : CInterface(kWidth, kHeight) {}
    ~CComicsInterface() override;

    void SetOwner(CComics* owner) { m_owner = owner; }
    void SetPreviousInterface(CInterface* previous) { m_previous = previous; }
    CInterface* GetPreviousInterface() const { return m_previous; }

    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t time) override;
    void Draw() override;
    void OnEndFrame(bool frameCompleted) override;
    bool PlayDialog(const char* speaker, int32_t mode, int32_t textId, uint32_t colour,
                    CSoundManagerEx* soundManager) override;
    void StopDialog() override;
    std::optional<std::string> ExecuteCommand(const char* word, const char* argument) override;
    void SetItemState(CWidget*, int32_t, intptr_t) override {}

    // The gallery turns the pointer's return to the centre off before it plays
    // a comics; every comics that ends turns it back on.
    static void SetCenterMouseAfterComics(bool on) { s_centerMouse = on; }
    static bool GetCenterMouseAfterComics() { return s_centerMouse; }

    bool IsPlaying() const { return m_playing; }
    bool IsDrawing() const { return m_drawing; }
    bool HasEnded() const { return m_ended; }
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetFadeLevel() const { return m_fadeLevel; }
    int32_t GetVoiceState() const { return m_voiceState; }
    CSprItem* GetSprite() const { return m_sprite; }
    // Whether the sprite file's name, without folder and extension, begins
    // with "bdi": such a comics keeps the in-game interface's widgets.
    static bool KeepsHudWidgets(const std::string& spriteFile);

private:
    void Start(uint32_t now);
    void Fade(uint32_t now);
    bool ShouldAdvance(uint32_t now, bool click) const;
    void Advance(uint32_t now, bool click);
    void ShowFrameText();
    void End();
    int32_t FrameCount() const;

    CComics* m_owner = nullptr;
    CInterface* m_previous = nullptr;
    bool m_savedInput = true;
    CSprItem* m_sprite = nullptr;
    int32_t m_currentFrame = -1;
    uint32_t m_frameStart = 0;
    bool m_playing = false;
    bool m_justStarted = false;
    bool m_ended = false;
    int32_t m_fadeLevel = 0;
    uint32_t m_fadeStepTime = 0;
    uint32_t m_fadeAccumulator = 0;
    bool m_drawing = false;
    bool m_transitionRunning = false;
    CAdventureInterface* m_hud = nullptr;
    int32_t m_voiceState = kNoVoice;
    bool m_released = false;
    bool m_created = false;
    bool m_keepsHud = false;
    CAdventureInterface::HudState m_hudState;

    static inline bool s_centerMouse = true;
};
