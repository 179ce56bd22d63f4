#pragma once
#include "core/ScriptOwner.h"
#include "ui/MsgBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CItem;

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
    // The page's own text commands; none in the base.
    virtual std::optional<std::string> ExecuteCommand(const char* command, const char* arguments)
    {
        (void)command;
        (void)arguments;
        return std::nullopt;
    }

    // The active decor's sound-manager field; cleared only by the same field.
    void SetDecorSoundManager(CSoundManagerEx** field) { m_decorSoundManager = field; }
    void ClearDecorSoundManager(CSoundManagerEx** field)
    {
        if (m_decorSoundManager == field)
            m_decorSoundManager = nullptr;
    }
    CSoundManagerEx** GetDecorSoundManager() const { return m_decorSoundManager; }

    // The item list (on the main page, the inventory the saved games keep).
    // False for a null item, a name already listed (ignoring case) or a full
    // list.
    virtual bool AddItem(CItem* item);
    // Empties the list; no item is deleted.
    virtual void ClearItems();
    // One iterator shared by every page: restart goes back to the first item.
    // The name of the item there ("" for none), advancing; null at the end.
    virtual const char* GetNextItemName(bool restart);
    const std::vector<CItem*>& GetItems() const { return m_items; }

    bool IsMessageBoxShown() const { return m_messageBoxShown; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

private:
    static constexpr size_t kItemLimit = 8;
    static inline size_t s_itemIterator = 0;
    bool m_messageBoxShown = false;
    CSoundManagerEx** m_decorSoundManager = nullptr;
    std::vector<CItem*> m_items;
    uint32_t m_width;
    uint32_t m_height;
};
