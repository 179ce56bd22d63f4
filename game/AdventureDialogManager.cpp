/*
 * Remembers which subjects and retorts the player has heard, as keys in a map where presence alone
 * counts. Marking and asking both pass through Key, so the same id under the same dialogue name
 * leads to the same entry. Loading fills a separate map and swaps it in at the end, which is what
 * keeps the registry whole when a record is damaged.
 */
#include "game/AdventureDialogManager.h"

#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "script/ScriptFunction.h"

#include <algorithm>

namespace {

// An empty id counts as a number too, as std::all_of is true for an empty range.
bool IsNumber(const std::string& id)
{
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

CAdventureDialogManager::~CAdventureDialogManager() { m_told.clear(); }

void CAdventureDialogManager::ResetSubjects()
{
    CDialogManager::ResetSubjects();
    m_told.clear();
}

bool CAdventureDialogManager::StartSubject(const char* name)
{
    // The mark stays even if the base then fails to start the subject. A null name is marked under
    // the empty key.
    SetRetortTold(name ? name : "");
    return CDialogManager::StartSubject(name);
}

bool CAdventureDialogManager::EndRetort(int32_t textId)
{
    if (!CDialogManager::EndRetort(textId))
        return false;
    SetRetortTold(std::to_string(textId));
    return true;
}

// With dialogName "Bar", "Q_12" becomes "Bar_Q_12" while "57" stays "57"; with an empty dialogName
// "Q_12" stays as it is.
std::string CAdventureDialogManager::QualifyKey(const std::string& id, const std::string& dialogName)
{
    if (IsNumber(id))
        return id;
    if ((id.rfind("Q_", 0) == 0 || id.rfind("R_", 0) == 0) && !dialogName.empty())
        return dialogName + "_" + id;
    return id;
}

std::string CAdventureDialogManager::Key(const std::string& id) const
{
    std::string dialogName;
    if (!IsNumber(id) && !CScriptFunction::GetGlobalString("sDialName", dialogName))
        dialogName.clear();
    return QualifyKey(id, dialogName);
}

bool CAdventureDialogManager::SetRetortTold(const std::string& id)
{
    const std::string key = Key(id);
    // The limit applies to the finished key, so the dialogue name and the "_" count towards it.
    if (key.size() > kMaxKey) {
        LogMessage("CAdventureDialogManager \\ SetRetortTold: key longer than %zu bytes refused ('%.40s...').", kMaxKey,
                   key.c_str());
        return false;
    }
    // emplace leaves an existing entry alone, so marking twice is harmless and still gives true.
    m_told.emplace(key, 1);
    return true;
}

bool CAdventureDialogManager::HasRetortBeenTold(const std::string& id) const { return m_told.count(Key(id)) != 0; }

bool CAdventureDialogManager::SaveToldRetorts(CByteWriter& out) const
{
    out.PutI32(int32_t(m_told.size()));
    for (const auto& [key, flag] : m_told) {
        out.PutI32(int32_t(key.size()));
        out.PutText(key);
    }
    return true;
}

bool CAdventureDialogManager::LoadToldRetorts(CByteReader& in)
{
    std::map<std::string, uint8_t> told;
    const int32_t count = in.ReadI32();
    // Each key takes at least the 4 bytes of its length, so a count the remaining data cannot hold
    // is refused before the loop.
    bool ok = in.Ok() && count >= 0 && in.CanHold(uint32_t(count), 4);
    for (int32_t i = 0; ok && i < count; ++i) {
        const int32_t length = in.ReadI32();
        ok = in.Ok() && length >= 0 && size_t(length) <= kMaxKey;
        if (!ok)
            break;
        const auto bytes = in.ReadBytes(size_t(length));
        ok = in.Ok();
        told.emplace(std::string(bytes.begin(), bytes.end()), 1);
    }
    if (!ok) {
        LogMessage("CAdventureDialogManager \\ LoadToldRetorts: the told retorts are damaged or cut short.");
        return false;
    }
    m_told.swap(told);
    return true;
}
