#pragma once
#include "core/ScriptOwner.h"

class CInterface;

// A game screen whose page is the core's current interface while it is open:
// it remembers the interface that was current before and makes it current
// again when it closes. The core draws, updates and resets the current
// interface itself, so the owner's own slots do nothing.
class CPageScreen : public CScriptOwner {
public:
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    CInterface* GetPreviousInterface() const { return m_previous; }

protected:
    // The core's current interface, before the page is made.
    void RememberPrevious();
    void MakeCurrent(CInterface* page);
    // The previous interface current again, when this screen's page took its place.
    void GiveBackPrevious();

    CInterface* m_previous = nullptr;

private:
    bool m_previousKept = false;
};
