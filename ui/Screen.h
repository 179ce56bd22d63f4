#pragma once
#include "core/ScriptOwner.h"

// A full-screen mode that replaces the scene while it runs, with its own
// script and sound manager.
class CScreen : public CScriptOwner {
public:
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
    // Pause and resume a sound of the screen's own sound manager.
    void PauseSound(const char*) {}
    void ResumeSound(const char*) {}
};
