#pragma once
#include <cstdint>
#include <string>

class CScriptManager;
class CSoundManagerEx;

// The base of every engine object that owns a script in the core's script
// manager and receives its notifications: interface pages, scenes, screens,
// menus and page viewers. The core drives owners only through these virtual
// operations; derived classes keep their order and append their own.
class CScriptOwner {
public:
    CScriptOwner() = default;
    virtual ~CScriptOwner();
    CScriptOwner(const CScriptOwner&) = delete;
    CScriptOwner& operator=(const CScriptOwner&) = delete;

    // Opens a screen from its built-in name and script; false in the base.
    virtual bool Create() { return false; }
    // Binds the owner to its script: a null scriptFile keeps the previous
    // one, an empty one means no script. False when the script manager
    // refuses the script (the new handle stays stored).
    virtual bool Create(const char* name, const char* scriptFile, float volume);
    // Destroys the script. Derived classes put their whole release here.
    virtual void ReleaseScript();
    virtual void Update(int32_t milliseconds) = 0;
    virtual void Draw() = 0;
    // Around a display reset.
    virtual void ReleaseSurfaces() {}
    virtual void RestoreSurfaces() = 0;
    virtual void OnReload() = 0;
    virtual bool PlayAnimSpriteNoTimeReset(const char* item, const char* animation, int32_t frame);
    virtual bool PlayAnimSprite(const char* item, const char* animation, int32_t frame) = 0;
    virtual int32_t StopAnimSprite(const char* item) = 0;
    virtual bool PauseAnimSprite(const char* item, bool pause) = 0;

    // A screen with this flag lets dialogue lines play in the scene's sound
    // manager while it is open.
    void SetSceneDialog(bool on) { m_sceneDialog = on; }
    bool IsSceneDialog() const { return m_sceneDialog; }
    void RequestClose() { m_closeRequested = true; }
    bool IsCloseRequested() const { return m_closeRequested; }
    int32_t GetScriptId() const { return m_scriptId; }
    const std::string& GetScriptFile() const { return m_scriptFile; }
    const std::string& GetName() const { return m_name; }
    float GetVolume() const { return m_volume; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
    uint16_t GetScreenWidth() const { return m_screenWidth; }
    uint16_t GetScreenHeight() const { return m_screenHeight; }

protected:
    CScriptManager* m_scriptManager = nullptr;
    int32_t m_scriptId = -1;
    std::string m_scriptFile;
    bool m_closeRequested = false;
    bool m_sceneDialog = false;
    std::string m_name;
    float m_volume = 100.0f;
    // Owned by the derived classes that make one.
    CSoundManagerEx* m_soundManager = nullptr;
    uint16_t m_screenWidth = 640;
    uint16_t m_screenHeight = 480;
};
