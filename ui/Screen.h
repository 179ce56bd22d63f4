#pragma once
#include "core/ScriptOwner.h"

#include <string>

// A full-screen mode that replaces the scene while it runs: a scripted owner
// with its own sound manager, registered with the core while it lives, and
// an optional looping music "Music".
class CScreen : public CScriptOwner {
public:
    CScreen() = default;
    ~CScreen() override;

    using CScriptOwner::Create;
    // Makes the sound manager, binds the script, then fades the music in
    // (a stream of category 2, 0 to 100 over a second, endless). An empty
    // music file plays none; a stream that cannot be made fails the creation.
    bool Create(const char* name, const char* scriptFile, const char* musicFile, float volume);
    // Frees the sounds, the sound manager and the script.
    void ReleaseScript() override;
    // The sound manager's frame.
    void Update(int32_t milliseconds) override;
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    // Stops a sound of the screen's own manager (its fade too).
    void PauseSound(const char* name);
    // Plays it again at full volume, looping endlessly.
    void ResumeSound(const char* name);

    static constexpr const char* kMusic = "Music";
    static constexpr int32_t kMusicCategory = 2;
    static constexpr uint32_t kMusicFade = 1000;

protected:
    void ReleaseSoundManager();
};
