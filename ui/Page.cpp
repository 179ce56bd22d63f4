/*
 * Runs one menu page: a background picture, the items a builder script makes at activation, and a
 * page script that outlives activations. Create stores the file names and starts the page script,
 * Activate loads the picture and runs the builder, and Deactivate drops picture and items again.
 * Removal has two paths, chosen by m_updating: outside an update an item is destroyed at once,
 * inside one it waits in m_doomed until EndUpdate, so an item whose own update triggered the
 * removal is not deleted while its code still runs.
 */
#include "ui/Page.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "items/Item.h"
#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

constexpr int32_t kMenuCursor = 14;

} // namespace

CPage::CPage() = default;

CPage::~CPage()
{
    // A page that goes in the middle of its own update frees everything now.
    m_updating = 0;
    Clear();
    // Items still queued by an interrupted update. The queue is emptied before the loop because
    // LetGoOf erases from m_doomed, which would upset a walk over that same vector.
    for (CItem* item : std::exchange(m_doomed, {}))
        DestroyItem(item);
    ForgetScriptObject(this);
}

// Forgets an item without destroying it. During an update the entry stays in place as null:
// erasing entry 0 while the loop stands at index 1 would move entry 2 into slot 1, and the loop
// would skip it.
void CPage::LetGoOf(const CItem* item)
{
    bool found = false;
    for (Entry& entry : m_items)
        if (entry.item == item) {
            entry.item = nullptr;
            entry.removed = true;
            found = true;
        }
    std::erase(m_doomed, item);
    if (found && m_updating == 0)
        std::erase_if(m_items, [](const Entry& entry) { return entry.removed; });
}

bool CPage::Create(const char* name, const char* backgroundFile, Ondrel::CSurface* surface, const char* builderFile,
                   const char* scriptFile, CMenu* owner)
{
    if (!name || !backgroundFile || !surface)
        return false;
    Clear();
    m_name = name;
    m_builderFile = builderFile ? builderFile : "";
    m_scriptFile = scriptFile ? scriptFile : "";
    m_owner = owner;
    m_backgroundFile = backgroundFile;
    m_scriptManager = &GetCore()->GetScriptManager();
    if (m_scriptFile.empty()) {
        m_scriptId = -1;
        return true;
    }
    m_scriptId = CScriptManager::NewScriptId();
    if (!m_scriptManager->CreateScript(m_owner, m_scriptId, m_scriptFile.c_str())) {
        LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !\n");
        return false;
    }
    m_scriptManager->InitializeScript(m_scriptId);
    return true;
}

void CPage::ReleaseBackground()
{
    if (!m_background)
        return;
    m_background->Release();
    delete m_background;
    m_background = nullptr;
}

void CPage::DestroyScript()
{
    // The id can outlast its script, for example after a failed CreateScript, so the manager is
    // asked first.
    if (m_scriptId != -1 && m_scriptManager && m_scriptManager->FindScript(m_scriptId))
        m_scriptManager->DestroyScript(m_scriptId);
    m_scriptId = -1;
}

void CPage::Clear()
{
    ReleaseBackground();
    DestroyScript();
    DestroyAllItems();
}

void CPage::DestroyItem(CItem* item)
{
    if (m_updating > 0) {
        m_doomed.push_back(item);
        return;
    }
    if (CCore* core = GetCore())
        core->DestroyItem(item);
}

void CPage::RemoveEntry(Entry& entry)
{
    CItem* item = entry.item;
    // Cleared before the item is destroyed: if the deletion comes back through LetGoOf, no entry
    // matches, m_items is not erased from and the caller's reference stays valid.
    entry.item = nullptr;
    entry.removed = true;
    if (item)
        DestroyItem(item);
}

void CPage::DestroyAllItems()
{
    // Emptying m_items first makes a running Update see size 0 and stop, while the items
    // themselves wait in m_doomed.
    std::vector<Entry> items;
    items.swap(m_items);
    for (Entry& entry : items)
        RemoveEntry(entry);
}

bool CPage::Activate()
{
    m_active = false;
    ReleaseBackground();
    CCore* core = GetCore();
    m_background = new (std::nothrow) CJpegItem;
    if (!m_background) {
        LogMessage("Erreur( CPage \\ Create ) : Erreur allocation item !\n");
        return false;
    }
    if (!m_background->Create("Background", m_backgroundFile.c_str(), core->GetFrameSurface(), 0, 0)) {
        LogMessage("Erreur( CPage \\ Create ) : Erreur création item !\n");
        return false;
    }
    // The builder gets an id separate from m_scriptId and is destroyed right after its
    // initialization, so it has to make the items within that call.
    const int32_t builder = CScriptManager::NewScriptId();
    if (builder == -1) {
        LogMessage("Erreur( CPage \\ Create ) : Erreur handle de script invalide !\n");
        return false;
    }
    CScriptManager& scripts = core->GetScriptManager();
    if (!scripts.CreateScript(nullptr, builder, m_builderFile.c_str()))
        return false;
    scripts.InitializeScript(builder);
    scripts.DestroyScript(builder);
    m_active = true;
    core->SetCurCursor(kMenuCursor);
    return true;
}

void CPage::Deactivate()
{
    m_active = false;
    ReleaseBackground();
    DestroyAllItems();
}

bool CPage::AddItem(const char* name, CItem* item)
{
    // The name is checked against the items' own names, since entries store none. A duplicate is
    // refused but not destroyed here; a null item skips the check.
    if (item) {
        const std::string wanted = name ? name : "";
        const bool present = std::any_of(m_items.begin(), m_items.end(), [&](const Entry& entry) {
            return entry.item && entry.item->GetName() == wanted;
        });
        if (present) {
            LogMessage("Erreur( CPage \\ AddItem ) : Erreur item existant !\n");
            return false;
        }
    }
    m_items.push_back({item, false});
    return true;
}

bool CPage::SupItem(const char* name)
{
    const std::string wanted = name ? name : "";
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const Entry& entry) { return entry.item && entry.item->GetName() == wanted; });
    if (found == m_items.end()) {
        LogMessage("Erreur( CPage \\ SupItem ) : Erreur item inexistant !\n");
        return false;
    }
    RemoveEntry(*found);
    if (m_updating == 0)
        std::erase_if(m_items, [](const Entry& entry) { return entry.removed; });
    return true;
}

CItem* CPage::FindItemPtr(const char* name) const
{
    const std::string wanted = name ? name : "";
    for (const Entry& entry : m_items)
        if (entry.item && entry.item->GetName() == wanted)
            return entry.item;
    LogMessage("Erreur( CPage \\ FindItemPtr ) : Erreur item %s introuvable !\n", wanted.c_str());
    return nullptr;
}

void CPage::ChangeScript(const char* scriptFile)
{
    m_scriptFile = scriptFile ? scriptFile : "";
    if (!m_scriptManager)
        m_scriptManager = &GetCore()->GetScriptManager();
    if (m_scriptFile.empty()) {
        DestroyScript();
        return;
    }
    // A replaced script keeps the page's id; a new id is drawn only when the page has none, as
    // after an empty script file set it to -1.
    if (m_scriptId != -1 && m_scriptManager->FindScript(m_scriptId))
        m_scriptManager->DestroyScript(m_scriptId);
    if (m_scriptId == -1)
        m_scriptId = CScriptManager::NewScriptId();
    if (!m_scriptManager->CreateScript(m_owner, m_scriptId, m_scriptFile.c_str())) {
        LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !\n");
        return;
    }
    m_scriptManager->InitializeScript(m_scriptId);
}

void CPage::EndUpdate()
{
    // Only the outermost of nested updates cleans up: with m_updating at 2, the inner call leaves
    // 1 and returns. At 0, DestroyItem destroys directly instead of queueing again.
    if (--m_updating > 0)
        return;
    std::erase_if(m_items, [](const Entry& entry) { return entry.removed; });
    std::vector<CItem*> doomed;
    doomed.swap(m_doomed);
    for (CItem* item : doomed)
        DestroyItem(item);
}

void CPage::Update(int32_t milliseconds)
{
    ++m_updating;
    // The size is read at every step: an item's update may run a script
    // that removes items or empties the page.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (CItem* item = m_items[i].item)
            item->Update(milliseconds);
    // Comes before the page script, so items that script removes are destroyed at once, unless
    // this update is itself nested in another.
    EndUpdate();
    if (m_scriptId != -1 && m_scriptManager)
        m_scriptManager->ScriptUpdate(m_scriptId, milliseconds);
}

void CPage::Draw()
{
    if (m_background)
        m_background->OnPaint();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (CItem* item = m_items[i].item)
            item->OnPaint();
}

void CPage::ReleaseSurfaces()
{
    if (m_background)
        m_background->Invalidate();
    for (const Entry& entry : m_items)
        if (entry.item)
            entry.item->Invalidate();
}

void CPage::RestoreSurfaces()
{
    if (m_background)
        m_background->Refresh();
    for (const Entry& entry : m_items)
        if (entry.item)
            entry.item->Refresh();
}

bool CPage::Reload()
{
    Clear();
    // Copies are passed because Create assigns to the very members they come from. Create restores
    // only the script; picture and items need another Activate.
    const std::string name = m_name;
    const std::string background = m_backgroundFile;
    const std::string builder = m_builderFile;
    const std::string script = m_scriptFile;
    return Create(name.c_str(), background.c_str(), GetCore()->GetFrameSurface(), builder.c_str(), script.c_str(),
                  m_owner);
}
