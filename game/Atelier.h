#pragma once
#include "core/ScriptOwner.h"

class CAtelierInterface;
class CInterface;

// The workshop screen's owner: opened by the screen factory under the name
// "Atelier", it makes the workshop page the current interface and gives the
// previous one back when it closes.
class CAtelier : public CScriptOwner {
public:
    CAtelier() = default;
    ~CAtelier() override;

    // The owner's script, then the page of the screen's size made current
    // and created; false (with the previous interface current again) when
    // either cannot be made.
    bool Create() override;
    using CScriptOwner::Create;
    // Empties and hides the in-game interface's text area, deletes the page
    // and makes the previous interface current again.
    void ReleaseScript() override;
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    CAtelierInterface* GetPage() const { return m_page; }
    CInterface* GetPreviousInterface() const { return m_previous; }

private:
    CInterface* m_previous = nullptr;
    CAtelierInterface* m_page = nullptr;
};
