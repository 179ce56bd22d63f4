#include "items/Item.h"

#include "core/level/LevelReader.h"
#include "core/level/SceneItemRecord.h"
#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "script/ScriptObjects.h"

namespace {

std::map<std::string, ItemLoaderEntry>& Loaders()
{
    static std::map<std::string, ItemLoaderEntry> loaders;
    return loaders;
}

}  // namespace

// Scripts may still hold the item: their values read as absent from now on.
CItem::~CItem() { ForgetScriptObject(this); }

bool CItem::AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                      int32_t blockSize)
{
    const auto [position, added] = Loaders().try_emplace(className, ItemLoaderEntry{loader, creater, destroyer, blockSize});
    if (!added)
        LogMessage("Erreur( CItem \\ AddLoader ) : Erreur loader item %s existant !", className);
    return added;
}

const ItemLoaderEntry* CItem::FindLoader(const std::string& className)
{
    const auto found = Loaders().find(className);
    return found == Loaders().end() ? nullptr : &found->second;
}

const std::map<std::string, ItemLoaderEntry>& CItem::GetLoaders() { return Loaders(); }

// The record is read whole in every case, so the next record starts where
// this one ends whatever its class.
bool CItem::Create(CLevelReader& in, SceneItemRecord& record)
{
    if (Loaders().empty())
        LogMessage("Erreur( CItem \\ Create ) : Aucun loader de disponible !\n");
    if (!in.ReadString(record.itemName) || !in.ReadString(record.className))
        return false;
    record.dataSize = in.ReadI32();
    CByteReader data(in.ReadBlock(record.dataSize));
    if (in.IsRefused() || Loaders().empty())
        return false;
    const ItemLoaderEntry* entry = FindLoader(record.className);
    if (!entry || !entry->loader) {
        LogMessage("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !", record.className.c_str());
        return false;
    }
    record.creater = entry->creater;
    return entry->loader(data, &record.block);
}

void CItem::Destroyer(const std::string& className, void* block, CScene* scene)
{
    const ItemLoaderEntry* entry = FindLoader(className);
    if (!entry) {
        LogMessage("Erreur( CItem \\ Destroyer ) : Erreur loader item %s introuvable !", className.c_str());
        return;
    }
    if (!entry->destroyer) {
        LogMessage("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item %s invalide !", className.c_str());
        return;
    }
    entry->destroyer(block, scene);
}
