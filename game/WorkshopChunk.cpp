/*
 * Writes the workshop's state as a flat run of numbers, names and entries, and reads it back in
 * the same order. Loading fills a local State, tries the combination record on a spare manager and
 * reads the puzzle panel's texts; the live inventory is changed only after all three succeed. Save
 * and ReadState mirror each other field by field, so a change to one needs the same change in the
 * other.
 */
#include "game/WorkshopChunk.h"

#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "platform/Clock.h"

#include <optional>

namespace WorkshopChunk {

namespace {

// Smallest sizes in bytes, used to test a count against the record before looping on it. An entry
// takes at least a 4-byte string and two numbers, 12 in all, so a cell with its column and row
// takes at least 20.
constexpr uint64_t kMinString = 4;
constexpr uint64_t kMinEntry = kMinString + 4 + 4;
constexpr uint64_t kMinCell = 4 + 4 + kMinEntry;
constexpr uint64_t kMinTab = 4 + 4;
constexpr uint64_t kMinFlag = kMinString + 4;
constexpr int32_t kCells = CWorkshopInventory::kColumns * CWorkshopInventory::kRows;

void PutString(CByteWriter& out, const std::string& text) { CCombiManager::WriteName(out, text); }

bool GetString(CByteReader& in, std::string& text) { return CCombiManager::ReadName(in, text); }

// A count of records of at least minSize bytes each, at most limit; -1
// when the record cannot hold it.
int64_t GetCount(CByteReader& in, uint64_t minSize, int64_t limit)
{
    // A negative count is refused before the cast to uint64_t would make it huge. Fail marks the
    // reader, so a caller whose loop merely does not run for -1 is still stopped by a later Ok
    // test.
    const int32_t count = in.ReadI32();
    if (!in.Ok() || count < 0 || count > limit || !in.CanHold(uint64_t(count), minSize)) {
        in.Fail();
        return -1;
    }
    return count;
}

// Holds what was read until the whole record has proved good. A tab without a value did not occur
// in the record, which differs from a tab that is there but empty.
struct State {
    std::array<std::optional<CWorkshopInventory::Tab>, CWorkshopInventory::kTabs> tabs;
    std::deque<InventoryEntry> holding;
    std::optional<InventoryEntry> hand;
    std::string handSprite;
    int32_t combination = -1;
    int32_t decombination = -1;
    int32_t tab = 0;
    std::map<std::string, int32_t> flags;
    std::set<std::string> history;
};

bool ReadState(CByteReader& in, uint32_t now, State& state)
{
    const int64_t tabs = GetCount(in, kMinTab, INT32_MAX);
    for (int64_t t = 0; t < tabs && in.Ok(); ++t) {
        const int32_t index = in.ReadI32();
        // Checked before it is used as an array index. If an index occurs twice, the later tab
        // replaces the earlier one.
        if (index < 0 || index >= CWorkshopInventory::kTabs)
            return false;
        const int64_t cells = GetCount(in, kMinCell, kCells);
        if (cells < 0)
            return false;
        CWorkshopInventory::Tab tab;
        for (int64_t c = 0; c < cells; ++c) {
            const int32_t column = in.ReadI32();
            const int32_t row = in.ReadI32();
            InventoryEntry entry;
            if (!CCombiManager::ReadInventoryEntry(in, entry, now))
                return false;
            if (column < 0 || column >= CWorkshopInventory::kColumns || row < 0 || row >= CWorkshopInventory::kRows)
                return false;
            tab[{column, row}] = entry;
        }
        state.tabs[size_t(index)] = std::move(tab);
    }
    const int64_t holding = GetCount(in, kMinEntry, INT32_MAX);
    for (int64_t i = 0; i < holding && in.Ok(); ++i) {
        InventoryEntry entry;
        if (!CCombiManager::ReadInventoryEntry(in, entry, now))
            return false;
        state.holding.push_back(entry);
    }
    const int32_t handPresent = in.ReadI32();
    if (handPresent != 0 && handPresent != 1)
        return false;
    if (handPresent == 1) {
        InventoryEntry hand;
        if (!CCombiManager::ReadInventoryEntry(in, hand, now) || !GetString(in, state.handSprite))
            return false;
        state.hand = hand;
    }
    state.combination = in.ReadI32();
    state.decombination = in.ReadI32();
    state.tab = in.ReadI32();
    // One Ok test covers the three numbers just read; the tab must also be a valid index.
    if (!in.Ok() || state.tab < 0 || state.tab >= CWorkshopInventory::kTabs)
        return false;
    const int64_t flags = GetCount(in, kMinFlag, INT32_MAX);
    for (int64_t i = 0; i < flags && in.Ok(); ++i) {
        std::string name;
        if (!GetString(in, name))
            return false;
        state.flags[name] = in.ReadI32();
    }
    const int64_t history = GetCount(in, kMinString, INT32_MAX);
    for (int64_t i = 0; i < history && in.Ok(); ++i) {
        std::string name;
        if (!GetString(in, name))
            return false;
        state.history.insert(name);
    }
    return in.Ok();
}

// Moves the contents out of state, which is of no use afterwards. It has no way to report failure,
// so Load calls it last.
void Apply(State& state)
{
    CWorkshopInventory& inventory = GetWorkshopInventory();
    // Tabs absent from the record keep their live contents, whereas the pile and the history are
    // replaced whole.
    for (int32_t t = 0; t < CWorkshopInventory::kTabs; ++t)
        if (state.tabs[size_t(t)])
            inventory.GetTab(t) = std::move(*state.tabs[size_t(t)]);
    inventory.GetHolding() = std::move(state.holding);
    if (state.hand) {
        // The old picture is withdrawn before SetHand destroys its sprite, and the new one is
        // shown once it exists.
        inventory.DisplayHand(nullptr);
        inventory.ClearHandEntry();
        inventory.SetHand(*state.hand, state.handSprite);
        inventory.DisplayHand(inventory.GetHandSprite());
        inventory.SetHandRestored(true);
    }
    inventory.SetCurrentCombination(state.combination);
    inventory.SetCurrentDecombination(state.decombination);
    inventory.SetCurrentTab(state.tab);
    for (const auto& [name, value] : state.flags)
        inventory.SetWorkshopFlag(name, value);
    inventory.GetHistorySet() = std::move(state.history);
}

bool Refuse()
{
    LogMessage("Erreur( CAtelier \\ LoadWorkshopChunk ) : the workshop record is damaged or cut short.\n");
    return false;
}

}  // namespace

bool Save(CByteWriter& out, uint32_t now)
{
    const CWorkshopInventory& inventory = GetWorkshopInventory();
    out.PutI32(CWorkshopInventory::kTabs);
    for (int32_t t = 0; t < CWorkshopInventory::kTabs; ++t) {
        out.PutI32(t);
        const CWorkshopInventory::Tab& tab = inventory.GetTabs()[size_t(t)];
        // Removing an object leaves an empty entry in its cell, so the map's size is not the
        // number of objects. The count precedes the cells and needs its own pass, with the same
        // test as the writing loop.
        int32_t filled = 0;
        for (const auto& [key, entry] : tab)
            filled += !entry.name.empty();
        out.PutI32(filled);
        for (const auto& [key, entry] : tab) {
            if (entry.name.empty())
                continue;
            out.PutI32(key.column);
            out.PutI32(key.row);
            CCombiManager::WriteInventoryEntry(out, entry, now);
        }
    }
    out.PutI32(int32_t(inventory.GetHolding().size()));
    for (const InventoryEntry& entry : inventory.GetHolding())
        CCombiManager::WriteInventoryEntry(out, entry, now);
    const bool hand = !inventory.GetHand().name.empty();
    out.PutI32(hand ? 1 : 0);
    if (hand) {
        CCombiManager::WriteInventoryEntry(out, inventory.GetHand(), now);
        PutString(out, inventory.GetHandSpriteFile());
    }
    out.PutI32(inventory.GetCurrentCombination());
    out.PutI32(inventory.GetCurrentDecombination());
    out.PutI32(inventory.GetCurrentTab());
    out.PutI32(int32_t(inventory.GetWorkshopFlags().size()));
    for (const auto& [name, value] : inventory.GetWorkshopFlags()) {
        PutString(out, name);
        out.PutI32(value);
    }
    out.PutI32(int32_t(inventory.GetHistorySet().size()));
    for (const std::string& name : inventory.GetHistorySet())
        PutString(out, name);
    // Without a manager an empty one writes the record, so the layout is the same either way and
    // Load can read it.
    CCombiManager* combi = inventory.GetCombiManager();
    CCombiManager empty;
    if (!(combi ? combi : &empty)->Save(out, now))
        return false;
    GetWorkshopHud().SaveEnigmeList(out);
    return true;
}

bool Load(CByteReader& in, uint32_t now)
{
    State state;
    if (!ReadState(in, now, state))
        return Refuse();
    // The combination record is tried on a spare manager first, so a damaged
    // one changes nothing; the real one reads it once everything is known good.
    const size_t combiStart = in.Position();
    CCombiManager trial;
    if (!trial.Load(in, now))
        return Refuse();
    // Goes on where the trial stopped reading. It is the last step that can refuse, and it changes
    // nothing when it does, so a refusal at any step leaves the workshop as it was.
    if (!GetWorkshopHud().LoadEnigmeList(in))
        return Refuse();
    if (CCombiManager* combi = GetWorkshopInventory().GetCombiManager()) {
        // Rereads through a copy, so the caller's reader stays at the end of the workshop record.
        // The same now is passed as in the trial.
        CByteReader again(in);
        again.Seek(combiStart);
        combi->Load(again, now);
    }
    Apply(state);
    return true;
}

bool Write(std::FILE* file)
{
    // Built in memory first, so a failing Save puts nothing in the file. A short write also
    // answers false.
    CByteWriter out;
    if (!Save(out, Platform::TimeGetTime()))
        return false;
    return std::fwrite(out.Bytes().data(), 1, out.Size(), file) == out.Size();
}

bool Read(CByteReader& in) { return Load(in, Platform::TimeGetTime()); }

}  // namespace WorkshopChunk
