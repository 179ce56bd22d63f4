// Script functions of single items: found by name or handed over as values.
#include "script/ScriptFunction.h"

#include "items/Item.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"

namespace {

CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

CItem* Find(const char* name)
{
    CScriptCore* core = Core();
    return core && name ? core->FindItem(name) : nullptr;
}

// The change on the named item; -1 when no item has the name.
template <typename Change>
int32_t OnItem(const char* name, Change change)
{
    CItem* item = Find(name);
    if (!item)
        return -1;
    change(*item);
    return 0;
}

}  // namespace

int32_t CScriptFunction::DestroyItem(CItem* item)
{
    CScriptCore* core = Core();
    return item && core && core->DestroyItem(item) ? 0 : -1;
}

int32_t CScriptFunction::DestroyItemByName(const char* name)
{
    CScriptCore* core = Core();
    return name && core && core->DestroyItemByName(name) ? 0 : -1;
}

int32_t CScriptFunction::SetScriptItem(const char* item, int32_t scriptId)
{
    return OnItem(item, [scriptId](CItem& found) { found.SetScriptId(scriptId); });
}

int32_t CScriptFunction::SetNotifyItem(const char* item, CMenu* menu, int32_t flag)
{
    if (!menu)
        return -1;
    return OnItem(item, [menu, flag](CItem& found) { found.SetNotify(flag == 1, menu); });
}

int32_t CScriptFunction::SetNotifyZone(const char* item, int32_t flag)
{
    CScriptCore* core = Core();
    CItemScene* scene = core ? core->GetCurItemScene() : nullptr;
    if (!scene)
        return -1;
    return OnItem(item, [scene, flag](CItem& found) {
        found.SetNotify(flag == 1, scene);
        found.Enable(flag == 1);
    });
}

int32_t CScriptFunction::SetVisibleItem(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) { found.SetVisible(flag != 0); });
}

int32_t CScriptFunction::SetVisibleItemCond(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) {
        if (found.IsVisible() != (flag != 0))
            found.SetVisible(flag != 0);
    });
}

int32_t CScriptFunction::IsVisibleItem(const char* item)
{
    const CItem* found = Find(item);
    return found ? int32_t(found->IsVisible()) : -1;
}

int32_t CScriptFunction::EnableItem(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) { found.Enable(flag == 1); });
}

int32_t CScriptFunction::SetItemLocDescr(const char* item, int32_t shortId, int32_t longId)
{
    return SetItemLocDescr2(item, shortId, longId, -1);
}

int32_t CScriptFunction::SetItemLocDescr2(const char* item, int32_t shortId, int32_t longId, int32_t thirdId)
{
    return OnItem(item, [=](CItem& found) {
        found.SetShortDescriptionId(shortId);
        found.SetLongDescriptionId(longId);
        found.SetThirdDescriptionId(thirdId);
    });
}

int32_t CScriptFunction::GetItemLocDescr(const char* item)
{
    const CItem* found = Find(item);
    return found ? found->GetShortDescriptionId() : -1;
}

int32_t CScriptFunction::GetItemLocLongDescr(const char* item)
{
    const CItem* found = Find(item);
    return found ? found->GetLongDescriptionId() : -1;
}

std::optional<std::string> CScriptFunction::GetItemName(CItem* item)
{
    if (!item)
        return std::nullopt;
    return item->GetName();
}
