#pragma once
#include "core/ScriptOwner.h"
#include "ui/MsgBox.h"

#include <cstdint>
#include <string>

// The interface page: a full-screen layer of widgets over the scene, driven
// by its own script. The core creates the main page at start-up and keeps a
// current and a main page; the game derives its pages from this class.
class CInterface : public CScriptOwner {
public:
    CInterface(uint32_t width, uint32_t height) : m_width(width), m_height(height) {}
    ~CInterface() override;

    using CScriptOwner::Create;
    // The page's whole release (the owner's release slot).
    void ReleaseScript() override { Release(); }
    void Update(int32_t) override {}
    void Draw() override {}
    void RestoreSurfaces() override {}
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    virtual bool PreCreate(const char* scriptFile);
    virtual bool Create(const char* scriptFile);
    // Runs the page script's Initialize.
    virtual bool PostCreate(const char* scriptFile);
    // The core's end of every frame.
    virtual void OnEndFrame(bool frameCompleted);
    virtual void Release();

    // The shared message box over this page.
    virtual void ShowMessageHBox(int32_t owner, int32_t buttons, int32_t textId, float x, float y,
                                 MsgBoxCallback callback, int32_t value1, int32_t value2);
    virtual void ShowMessageTBox(int32_t owner, int32_t buttons, const char* text, float x, float y,
                                 MsgBoxCallback callback, int32_t value1, int32_t value2);
    virtual void CloseMessageBox();

    bool IsMessageBoxShown() const { return m_messageBoxShown; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

private:
    bool m_messageBoxShown = false;
    uint32_t m_width;
    uint32_t m_height;
};
