// Scenes: their records in the level file, their items and their activation.
#include "core/level/Scene.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/LevelReader.h"
#include "framework/Log.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/ViewItem.h"
#include "views3d/3DItem.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>

namespace {

// The smallest item record: two empty strings and a data size.
constexpr uint32_t kMinItemSize = 12;

// Without an interface page the command is dropped, so items can be created with no progress bar
// to show.
void SendInterfaceCommand(const char* command, const std::string& arguments)
{
    if (CInterface* page = GetCore()->GetInterface())
        page->ExecuteCommand(command, arguments.c_str());
}

}  // namespace

CScene::~CScene() { Release(); }

// Reads the fields in file order: type, name, script file, volume, item count, items, then the
// ambience block. Each early return after the allocation leaves a partly filled scene in the
// caller's hands, which the caller still has to delete.
bool CScene::Load(CLevelReader& in, std::string& name, CScene*& scene, CDecor* decor)
{
    const int32_t type = in.ReadI32();
    // Past the end ReadI32 yields 0, which is also the valid type kPanorama, so only HasEnded can
    // tell the two apart.
    if (in.HasEnded()) {
        LogMessage("Erreur( CScene \\ Create ):Erreur type de scene !\n");
        return false;
    }
    scene = new (std::nothrow) CScene;
    if (!scene) {
        LogMessage("Erreur( CScene \\ Create ):Erreur allocation objet scene impossible !\n");
        return false;
    }
    // Type 2 becomes k3D and every other number kPanorama, while m_type keeps the number as read.
    // Types 1 and 7 thus share the panorama camera code, but Draw paints a panorama only for type
    // 0.
    scene->m_variant = type == k3D ? Variant::k3D : Variant::kPanorama;
    scene->m_type = type;
    std::string scriptFile;
    // ReadString fails only on an excessive length. A file that ends inside these strings gives
    // empty text and is caught by the HasEnded test after the volume.
    if (!in.ReadString(name) || !in.ReadString(scriptFile))
        return false;
    float volume = in.ReadF32();
    if (in.HasEnded()) {
        LogMessage("Erreur( CScene \\ Create ):Erreur lecture volume d'ambiance !\n");
        return false;
    }
    // NaN needs its own test because NaN < 0 is false and would let it through.
    if (std::isnan(volume) || volume < 0.0f)
        volume = 0.0f;
    if (!scene->Create(decor, name.c_str(), scriptFile.c_str(), volume)) {
        LogMessage("Erreur( CScene \\ Create ):Erreur création scéne !\n");
        return false;
    }
    uint32_t count = 0;
    // With 12 bytes as the smallest record, 120 remaining bytes allow a count of at most 10; 11 is
    // refused before the loop starts.
    if (!in.ReadCount(kMinItemSize, "CScene \\ Create", count))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        // Repeated for each record so that the decor's sound is still updated while a long item
        // list loads.
        if (decor)
            decor->UpdateSound();
        auto record = std::make_unique<SceneItemRecord>();
        // A failed item may already have its parameter block, which must go through its class's
        // destroyer. After a refusal the load stops; any other failure loses just this item and
        // the loop goes on to the next record.
        if (!CItem::Create(in, *record)) {
            if (record->block)
                CItem::Destroyer(record->className, record->block, scene);
            if (in.IsRefused())
                return false;
            LogMessage("Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n");
            continue;
        }
        // Ownership passes from the local pointer to m_records inside AddItem.
        scene->AddItem(record.release());
    }
    // Type 1 has no ambience block, so the short circuit must keep Read from consuming bytes that
    // belong to whatever follows the scene.
    return type == kNoAmbiance || scene->m_ambiance.Read(in);
}

bool CScene::Create(CDecor* decor, const char* name, const char* scriptFile, float volume)
{
    if (!CScriptOwner::Create(name, scriptFile, volume)) {
        LogMessage("Erreur( CScene \\ Create ):Erreur appel fonction de base !\n");
        return false;
    }
    // -1 marks that the script has not been updated yet; UpdateItems then reports 0 elapsed
    // milliseconds.
    m_lastScriptUpdate = -1;
    m_decor = decor;
    return true;
}

bool CScene::AddItem(SceneItemRecord* record)
{
    if (!record) {
        LogMessage("Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
        return false;
    }
    m_records.emplace_back(record);
    return true;
}

// The sprite gets no record, so ReleaseItems and Release drop the pointer without deleting it. An
// item that is not a sprite is left out, yet the result is still true.
bool CScene::AddSpwItem(CItem* item)
{
    if (auto* spw = dynamic_cast<CSpwItem*>(item); spw && item->GetKind() == CItem::kSpw)
        m_spwItems.push_back(spw);
    return true;
}

// Runs through m_spwItemHolder when an item goes away. It only compares addresses and does not use
// the item's contents.
void CScene::LetGoOf(const CItem* item)
{
    std::erase_if(m_spwItems, [item](const CSpwItem* spw) { return spw == item; });
}

// An item whose class does not match its kind is filed with the other items.
void CScene::FileItem(SceneItemRecord& record)
{
    CItem* item = record.item;
    switch (item->GetKind()) {
    case CItem::kSpw:
        if (auto* spw = dynamic_cast<CSpwItem*>(item)) {
            m_spwItems.push_back(spw);
            return;
        }
        break;
    case CItem::kView:
        if (auto* view = dynamic_cast<CViewItem*>(item)) {
            // A second view of the same name replaces the first in this map; the first item stays
            // alive through its record.
            m_views[view->GetName()] = view;  // the view's own name, from its parameter block
            return;
        }
        break;
    case CItem::kWarp:
    case CItem::kFixedView:
        // Warps and fixed views share the single background slot, so the last one filed wins.
        if (auto* background = dynamic_cast<CSceneItem*>(item)) {
            m_background = background;
            return;
        }
        break;
    case CItem::k3D:
        if (auto* character = dynamic_cast<C3DItem*>(item)) {
            m_3DItems.push_back(character);
            return;
        }
        break;
    default:
        break;
    }
    m_otherItems.push_back(item);
}

// Searches every container whatever the item's kind, because FileItem may have put a mismatched
// item among the others. It must run before the item is deleted, or the lists would keep a
// dangling pointer.
void CScene::UnfileItem(const CItem* item)
{
    std::erase(m_spwItems, item);
    std::erase(m_otherItems, item);
    std::erase(m_3DItems, item);
    std::erase_if(m_views, [item](const auto& entry) { return entry.second == item; });
    if (m_background == item)
        m_background = nullptr;
}

// Brings the items in line with the core's ignored items: an ignored record loses its item, a
// record without one gets it made, and existing items stay untouched. This is why both Activate
// and RefreshItems can call it. The progress bar advances once per record, ignored or not: 3
// records send a range of "3", three updates of "1" and a close with "3".
bool CScene::CreateItems()
{
    const std::string count = std::to_string(m_records.size());
    SendInterfaceCommand("SetProgressBarRange", count);
    for (const auto& record : m_records) {
        if (GetCore()->IsIgnoredItem(record->itemName.c_str())) {
            if (record->item) {
                UnfileItem(record->item);
                delete record->item;
                record->item = nullptr;
            }
        } else if (!record->item && record->creater) {
            record->item = record->creater(record->block.get(), this);
            if (record->item)
                FileItem(*record);
        }
        SendInterfaceCommand("UpdateProgressBar", "1");
    }
    SendInterfaceCommand("CloseProgressBar", count);
    return true;
}

// Deletes the items but keeps the records, so the next CreateItems can make them again. With
// keep3DItems the 3D items survive and are handed to the decor, from which the next scene can take
// them.
bool CScene::ReleaseItems(bool keep3DItems)
{
    for (const auto& record : m_records) {
        if (!record->item)
            continue;
        const bool carried = keep3DItems && std::find(m_3DItems.begin(), m_3DItems.end(), record->item) != m_3DItems.end();
        if (!carried)
            delete record->item;
        // Cleared for carried items too: the record no longer owns them, and a later Release must
        // not delete them.
        record->item = nullptr;
    }
    m_spwItems.clear();
    // The handover needs m_3DItems still filled, so it comes before the clear below.
    if (keep3DItems && m_decor)
        m_decor->TakeItems(std::vector<CItem*>(m_3DItems.begin(), m_3DItems.end()));
    m_3DItems.clear();
    m_otherItems.clear();
    m_views.clear();
    m_background = nullptr;
    CSpwItem::FlushComp();
    return true;
}

void CScene::Release()
{
    // The qualified call matters: this class overrides ReleaseScript to call Release, so a virtual
    // call here would recurse without end.
    CScriptOwner::ReleaseScript();
    m_scriptManager = nullptr;
    // The lists only borrow the items, so they are emptied before the records delete them.
    m_spwItems.clear();
    m_otherItems.clear();
    m_3DItems.clear();
    m_views.clear();
    m_background = nullptr;
    for (const auto& record : m_records) {
        if (record->item) {
            record->item->Release();
            delete record->item;
        }
        // The parameter block is destroyed after the item that was made from it.
        CItem::Destroyer(record->className, record->block, this);
    }
    m_records.clear();
}

// Only meaningful after CreateItems, since before that no record has its item. An ignored
// background does not count as lost, nor does a scene that has no background record.
bool CScene::HasLostBackground() const
{
    if (m_background)
        return false;
    return std::any_of(m_records.begin(), m_records.end(), [](const auto& record) {
        return !record->item && (record->className == "CWarpItem" || record->className == "CFixedViewItem") &&
               !GetCore()->IsIgnoredItem(record->itemName.c_str());
    });
}

// Makes the scene current. Without a sound manager it stops before any item is made and the scene
// stays inactive. The scripts are started last, when items, sounds and animation states are
// already in place.
void CScene::Activate()
{
    m_lastScriptUpdate = -1;
    m_soundManager = m_decor ? m_decor->GetSoundManager() : nullptr;
    if (!m_soundManager) {
        LogMessage("Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n");
        return;
    }
    m_soundManager->SetNotifyScript(m_scriptId);
    // Emptied before CreateItems because the new items' sound sets enter their names through
    // AddSoundName; ReconcileSounds then needs the complete set.
    m_soundNames.clear();
    CreateItems();
    // Must follow CreateItems: the new items may claim carried 3D items through TakeCarriedItem,
    // and what is left over goes here.
    m_decor->DeleteCarriedItems();
    ReconcileSounds();
    KeepAnimStates();
    m_decor->StartAmbianceOnce();
    m_ambiance.Start(m_soundManager);
    m_active = true;
    CScriptManager& scripts = GetCore()->GetScriptManager();
    scripts.Notify("DefaultInitialize", "");
    scripts.InitializeScript(m_scriptId);
}

// The decor keeps the sounds this scene's items use and destroys the rest.
void CScene::ReconcileSounds()
{
    // If the decor holds a and b and this scene uses b and c, a is destroyed, b stays loaded, and
    // the decor's list ends as b and c.
    auto& decorSounds = m_decor->GetSceneSoundNames();
    for (auto position = decorSounds.begin(); position != decorSounds.end();) {
        if (m_soundNames.contains(position->first)) {
            ++position;
            continue;
        }
        m_soundManager->DestroySound(position->first);
        position = decorSounds.erase(position);
    }
    decorSounds.insert(m_soundNames.begin(), m_soundNames.end());
}

// First drops the saved states whose key no sprite of this scene has, then lets each sprite
// restore its own. A state therefore carries over only while successive scenes share the key.
void CScene::KeepAnimStates()
{
    std::set<std::string> keys;
    for (const CSpwItem* item : m_spwItems)
        keys.insert(item->GetStateKey());
    std::erase_if(m_decor->GetSavedAnimStates(), [&keys](const auto& entry) { return !keys.contains(entry.first); });
    for (CSpwItem* item : m_spwItems)
        item->RestoreAnimState(*m_decor);
}

bool CScene::UnActivate()
{
    // Saving has to happen while the sprites still exist, and the script is uninitialized below
    // before ReleaseItems deletes them.
    if (m_decor)
        for (const CSpwItem* item : m_spwItems)
            item->SaveAnimState(*m_decor);
    m_ambiance.Stop(m_soundManager);
    GetCore()->GetScriptManager().UnInitializeScript(m_scriptId);
    if (m_soundManager)
        m_soundManager->SetNotifyScript(0);
    const bool released = ReleaseItems(true);
    m_soundManager = nullptr;
    // The cached camera may have come from the background item just deleted, so the next GetFrame
    // must look it up afresh.
    m_cameraCached = false;
    m_active = false;
    return released;
}

void CScene::Refresh()
{
    for (const auto& record : m_records) {
        if (record->item)
            record->item->Refresh();
        else
            LogMessage("Erreur( CScene \\ Refresh ):Erreur pointeur de warp invalide !\n");
    }
}

// Called from the drawing code, so it returns at once unless the core has a request pending; the
// request is cleared once the items are up to date.
void CScene::RefreshItems()
{
    if (!GetCore()->IsSceneRefreshRequested())
        return;
    CreateItems();
    GetCore()->ClearSceneRefreshRequest();
}

// ---- Sprite animations ------------------------------------------------------

CSpwItem* CScene::FindSpwItem(const char* name) const
{
    // A null name matches nothing. Among sprites of the same name the first in the list wins, and
    // since SortSpwItems reorders the list by distance, that is the nearest one as of the last
    // sort.
    const auto found = std::find_if(m_spwItems.begin(), m_spwItems.end(),
                                    [name](const CSpwItem* item) { return name && item->GetName() == name; });
    return found == m_spwItems.end() ? nullptr : *found;
}

bool CScene::PlayAnimSprite(const char* item, const char* animation, int32_t frame)
{
    CSpwItem* spw = FindSpwItem(item);
    if (!spw) {
        // Null names are replaced by empty text because %s must not receive a null pointer.
        LogMessage("Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (%s %s) !\n", item ? item : "",
                   animation ? animation : "");
        return false;
    }
    spw->PlayAnim(animation, frame, 1);
    return true;
}

bool CScene::PlayAnimSpriteNoTimeReset(const char* item, const char* animation, int32_t frame)
{
    CSpwItem* spw = FindSpwItem(item);
    if (!spw) {
        LogMessage("Erreur( CScene \\ PlayAnimSpriteNoTimeReset ):Erreur Animation introuvable (%s %s) !\n",
                   item ? item : "", animation ? animation : "");
        return false;
    }
    spw->PlayAnimNoTimeReset(animation, frame, 1);
    return true;
}

int32_t CScene::StopAnimSprite(const char* item)
{
    CSpwItem* spw = FindSpwItem(item);
    if (!spw) {
        LogMessage("Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n");
        return -1;
    }
    return spw->StopAnim();
}

bool CScene::PauseAnimSprite(const char* item, bool pause)
{
    CSpwItem* spw = FindSpwItem(item);
    if (!spw) {
        LogMessage("Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
        return false;
    }
    spw->SetAnimPaused(pause);
    return true;
}

// ---- Lookups ------------------------------------------------------------------

CItem* CScene::FindItem(const std::string& name) const
{
    // On duplicate names the order decides: 3D items, sprites, the background, then the others.
    // Items filed in m_views are not searched.
    for (C3DItem* item : m_3DItems)
        if (item->GetName() == name)
            return item;
    if (CSpwItem* item = FindSpwItem(name.c_str()))
        return item;
    if (m_background && m_background->GetName() == name)
        return m_background;
    for (CItem* item : m_otherItems)
        if (item->GetName() == name)
            return item;
    return nullptr;
}

// Meant for the time between the previous scene's UnActivate and the DeleteCarriedItems call in
// Activate, when the decor holds the carried items.
CItem* CScene::TakeCarriedItem(const std::string& name)
{
    return m_decor ? m_decor->RemoveItemByName(name) : nullptr;
}

CSoundManagerEx* CScene::GetDecorSoundManager() const { return m_decor ? m_decor->GetSoundManager() : nullptr; }

// Looks at the name stored in the level file, so it finds a record even while its item does not
// exist. The record stays owned by the scene and is gone after Release.
SceneItemRecord* CScene::FindItemRecord(const std::string& name) const
{
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [&name](const auto& record) { return record->itemName == name; });
    return found == m_records.end() ? nullptr : found->get();
}

// Sprites added through AddSpwItem have no record and give null. A null item matches the first
// record whose item is not made.
SceneItemRecord* CScene::FindRecordOfItem(const CItem* item) const
{
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [item](const auto& record) { return record->item == item; });
    return found == m_records.end() ? nullptr : found->get();
}

std::vector<CSpwItem*> CScene::FindSpwItemsByKey(const std::string& key, bool wholeKey) const
{
    std::vector<CSpwItem*> found;
    for (CSpwItem* item : m_spwItems) {
        std::string first, second;
        item->GetStateKey(first, second);
        // With the parts "door" and "01", a whole-key search matches "door01" and a first-part
        // search matches "door", which several sprites may share.
        if ((wholeKey ? first + second : first) == key)
            found.push_back(item);
    }
    return found;
}

// Only the first matching sprite is tried. The pointer leads into that sprite's sound set, so it
// must not be kept beyond the sprite's life.
const ItemSound3DParams* CScene::FindItemSound(const std::string& key, const std::string& animation) const
{
    const auto items = FindSpwItemsByKey(key, true);
    if (items.empty() || !items.front()->GetAnimTable())
        return nullptr;
    const SpwAnimTable& table = *items.front()->GetAnimTable();
    const auto found = table.find(animation);
    if (found == table.end() || !found->second.soundSet)
        return nullptr;
    return &found->second.soundSet->GetParams();
}

C3DVector CScene::GetSpwPosition(const std::string& key, bool wholeKey) const
{
    const auto items = FindSpwItemsByKey(key, wholeKey);
    // No match gives a default vector, which a caller cannot tell from a real position of that
    // value.
    return items.empty() ? C3DVector{} : items.front()->Node().WorldPosition();
}

CFrame CScene::GetSpwFrame(const std::string& key, bool wholeKey) const
{
    const auto items = FindSpwItemsByKey(key, wholeKey);
    return items.empty() ? CFrame() : CFrame(items.front()->Node());
}

// Moves every matching sprite, whereas GetSpwFrame reads only the first one.
void CScene::SetSpwFrame(const std::string& key, bool wholeKey, const CFrame& frame)
{
    for (CSpwItem* item : FindSpwItemsByKey(key, wholeKey))
        item->Node() = frame;
}
