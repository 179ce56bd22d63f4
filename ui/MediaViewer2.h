#pragma once
#include "core/ScriptOwner.h"

#include <string>

class CInterface;
class CMediaViewer2Interface;

// The screen of a paged viewer: it runs its own script and puts its viewer
// page in place of the core's current interface for as long as it is open.
// The core updates and draws the page itself, so the owner's own frame slots
// do nothing.
class CMediaViewer2 : public CScriptOwner {
public:
    static constexpr const char* kScript = "scp\\MediaViewer2.scp";
    static constexpr const char* kInterfaceScript = "scp\\MediaViewer2Interface.scp";

    // Null script files take the viewer's own.
    explicit CMediaViewer2(const char* scriptFile = nullptr, const char* interfaceScriptFile = nullptr);
    ~CMediaViewer2() override;

    // The owner's script, the page made current, then the owner script's
    // Initialize; false at once when the owner's script cannot be made.
    bool Create() override;
    using CScriptOwner::Create;
    // Deletes the page and gives the previous interface back.
    void ReleaseScript() override;
    void Update(int32_t) override {}
    void Draw() override {}
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    void OnReload() override {}
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
    // Makes the page, makes it current and creates it with the page script;
    // a derived viewer makes its own page.
    virtual bool CreateViewerPage();

    CMediaViewer2Interface* GetPage() const { return m_page; }
    CInterface* GetPreviousInterface() const { return m_previous; }
    const std::string& GetInterfaceScriptFile() const { return m_interfaceScriptFile; }

protected:
    // Keeps the page, makes it current and creates it with the page script.
    bool ShowPage(CMediaViewer2Interface* page);

    std::string m_interfaceScriptFile;
    CInterface* m_previous = nullptr;
    bool m_previousSaved = false;
    CMediaViewer2Interface* m_page = nullptr;
};
