#pragma once
#include "items/ItemHolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ondrel {
class CSurface;
}
class CItem;
class CJpegItem;
class CMenu;
class CScriptManager;

// One page of a menu: a background picture, a list of items, a script that
// lives as long as the page and a builder script run at each activation,
// which makes the page's items. The items are global items of the core;
// the page destroys them through the core when it lets them go.
class CPage {
public:
    CPage();
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Updates the items in order, then the page's script. Items removed by
    // the page while the loop runs are destroyed once it ends.
    virtual void Update(int32_t milliseconds);
    virtual void Draw();
    virtual void RestoreSurfaces();
    virtual void ReleaseSurfaces();
    // Clear, then Create again from what was stored, on the frame surface.
    virtual bool Reload();

    // Stores the page and makes its script (none for an empty script file).
    // False for a null name, background or surface, or a script that cannot
    // be made.
    bool Create(const char* name, const char* backgroundFile, Ondrel::CSurface* surface, const char* builderFile,
                const char* scriptFile, CMenu* owner);
    // Frees the background, the script and every item.
    void Clear();
    // Makes the background and runs the builder script; false when either
    // cannot be made (what was made stays).
    bool Activate();
    // Frees the background and the items; the script stays.
    void Deactivate();

    // A null item is kept as an entry that every loop skips.
    bool AddItem(const char* name, CItem* item);
    bool SupItem(const char* name);
    CItem* FindItemPtr(const char* name) const;
    void ChangeScript(const char* scriptFile);

    int32_t GetScriptId() const { return m_scriptId; }
    void SetScriptId(int32_t id) { m_scriptId = id; }
    bool IsActive() const { return m_active; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetBackgroundFile() const { return m_backgroundFile; }
    const std::string& GetBuilderFile() const { return m_builderFile; }
    const std::string& GetScriptFile() const { return m_scriptFile; }
    CMenu* GetOwner() const { return m_owner; }
    CJpegItem* GetBackground() const { return m_background; }
    // The entries in the order added, null ones included.
    size_t GetItemCount() const { return m_items.size(); }
    CItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index].item : nullptr; }

private:
    struct Entry {
        CItem* item = nullptr;
        bool removed = false;
    };
    // Marks the entry removed and destroys its item, or keeps the item for
    // the end of the running update.
    void RemoveEntry(Entry& entry);
    void DestroyItem(CItem* item);
    void DestroyAllItems();
    void ReleaseBackground();
    void DestroyScript();
    // Drops removed entries and destroys what waited for the update's end.
    void EndUpdate();
    // An item deleted elsewhere leaves the page's entries.
    void LetGoOf(const CItem* item);

    std::string m_backgroundFile;
    CJpegItem* m_background = nullptr;
    std::vector<Entry> m_items;
    CMenu* m_owner = nullptr;
    std::string m_name;
    int32_t m_scriptId = -1;
    CScriptManager* m_scriptManager = nullptr;
    std::string m_builderFile;
    std::string m_scriptFile;
    bool m_active = false;

    int32_t m_updating = 0;
    std::vector<CItem*> m_doomed;
    CItemHolder m_itemHolder{[this](const CItem* item) { LetGoOf(item); }};
};
