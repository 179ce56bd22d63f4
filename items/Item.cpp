#include "items/Item.h"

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
