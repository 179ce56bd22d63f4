#pragma once
#include "game/PageScreen.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CComicsInterface;

// The owner the game core opens for "Comics": a page of drawn frames that
// appear one after the other over a sound track, described by a comics
// script whose command words fill this owner while it opens.
class CComics : public CPageScreen {
public:
    // What a frame's text is: a voice off screen, a dialogue voice, a caption
    // shown with subtitles on, a caption always shown.
    enum TextKind : int32_t { kVoiceOff = 0, kDialogue = 1, kCaption = 2, kText = 3 };
    struct FrameText {
        int32_t id = -1;
        int32_t kind = kCaption;
    };

    CComics() = default;
    ~CComics() override;

    // False, with the previous interface still current, when the owner's or
    // the page's script cannot be made.
    bool Create() override;
    void ReleaseScript() override;

    void SetComicsScript(const std::string& file) { m_comicsScript = file; }
    void SetSpriteFile(const std::string& file) { m_spriteFile = file; }
    void SetSoundFile(const std::string& file) { m_soundFile = file; }
    // The frame shows for milliseconds; it ends that long after the end of
    // the frame before it.
    void SetFrameTime(int32_t frame, int32_t milliseconds);
    void SetFrameText(int32_t frame, int32_t id, int32_t kind);
    // Off, the interface that was current before shows behind the frames.
    void SetClear(bool clear) { m_clear = clear; }
    void SetTextColour(uint32_t colour) { m_textColour = colour; }

    const std::string& GetComicsScript() const { return m_comicsScript; }
    const std::string& GetSpriteFile() const { return m_spriteFile; }
    const std::string& GetSoundFile() const { return m_soundFile; }
    std::optional<int32_t> GetFrameTime(int32_t frame) const;
    std::optional<int32_t> GetFrameEnd(int32_t frame) const;
    std::optional<FrameText> GetFrameText(int32_t frame) const;
    bool IsClear() const { return m_clear; }
    uint32_t GetTextColour() const { return m_textColour; }
    CComicsInterface* GetPage() const { return m_page; }

private:
    CComicsInterface* m_page = nullptr;
    std::string m_comicsScript;
    std::string m_spriteFile;
    std::map<int32_t, int32_t> m_frameTimes;
    std::map<int32_t, int32_t> m_frameEnds;
    std::string m_soundFile;
    std::map<int32_t, FrameText> m_frameTexts;
    bool m_clear = true;
    uint32_t m_textColour = 0xFFFFFFFF;
};
