/*
 * Keeps one record per live item in a map keyed by the item's address, for diagnostic lookups by
 * state, kind, mark or generation. Items add and remove themselves in their constructors and
 * destructor. SetState marks a record and NewGeneration clears the marks, so a marked record is
 * one whose state was set since then. Lookups hand out copies: they do not follow later changes,
 * and the item pointer in a copy may outlive its item.
 */
#include "items/ItemRegistry.h"

#include "items/Item.h"

#include <functional>
#include <map>

namespace {

struct Registry {
    std::map<const CItem*, CItemRegistry::Record> records;
    uint32_t generation = 0;
};

// Never destroyed: items that outlive the program's statics still leave it.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool KindMatches(const CItemRegistry::Record& record, int32_t kind)
{
    // kAnyKind is one past the last named kind, so it cannot be confused with one of them.
    return kind == CItemRegistry::kAnyKind || record.kind == kind;
}

bool StateMatches(const CItemRegistry::Record& record, int32_t state)
{
    return state == CItemRegistry::kAnyState || record.state == state;
}

// Records come in order of item address, not of creation. The list is not emptied first: 2 records
// already in it and 3 matches answer 5.
size_t AppendIf(std::vector<CItemRegistry::Record>& list,
                const std::function<bool(const CItemRegistry::Record&)>& matches)
{
    for (const auto& [item, record] : TheRegistry().records)
        if (matches(record))
            list.push_back(record);
    return list.size();
}

}  // namespace

void CItemRegistry::Add(const CItem* item)
{
    // The name is copied, so a later renaming shows only once SetState sets state 1.
    TheRegistry().records[item] = {item, item->GetName(), item->GetKind(), 0, 0, TheRegistry().generation, false};
}

void CItemRegistry::Remove(const CItem* item) { TheRegistry().records.erase(item); }

bool CItemRegistry::SetState(const CItem* item, int32_t state)
{
    const auto found = TheRegistry().records.find(item);
    if (found == TheRegistry().records.end())
        return false;
    Record& record = found->second;
    record.previousState = record.state;
    record.state = state;
    record.mark = true;
    if (state == 1)
        record.name = item->GetName();
    return true;
}

void CItemRegistry::NewGeneration()
{
    ++TheRegistry().generation;
    for (auto& [item, record] : TheRegistry().records)
        record.mark = false;
}

void CItemRegistry::ClearMarks(int32_t state, int32_t kind)
{
    for (auto& [item, record] : TheRegistry().records)
        if (StateMatches(record, state) && KindMatches(record, kind))
            record.mark = false;
}

size_t CItemRegistry::FindByState(std::vector<Record>& list, int32_t state, int32_t kind)
{
    return AppendIf(list, [&](const Record& r) { return StateMatches(r, state) && KindMatches(r, kind); });
}

size_t CItemRegistry::FindMarked(std::vector<Record>& list, int32_t kind)
{
    return AppendIf(list, [&](const Record& r) { return r.mark && KindMatches(r, kind); });
}

size_t CItemRegistry::FindUnmarked(std::vector<Record>& list, int32_t kind)
{
    return AppendIf(list, [&](const Record& r) { return !r.mark && KindMatches(r, kind); });
}

size_t CItemRegistry::FindSinceGeneration(std::vector<Record>& list, uint32_t generation, int32_t kind)
{
    // The bound is inclusive: 2 finds items constructed in generation 2 or later. SetState leaves
    // a record's generation alone.
    return AppendIf(list, [&](const Record& r) { return r.generation >= generation && KindMatches(r, kind); });
}

const char* CItemRegistry::GetStateName(int32_t state)
{
    static constexpr const char* kNames[] = {"Created", "Destroyed", "PreRefreshed", "Refreshed", "Deleted", "Instable"};
    // States count from 1, so 1 gives entry 0; the state 0 of a new record has no name.
    return state >= 1 && state <= 6 ? kNames[state - 1] : "Unknown state";
}

size_t CItemRegistry::GetCount() { return TheRegistry().records.size(); }
