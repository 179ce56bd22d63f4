// The combination manager's state record, carried in saved games: the
// decomposable set, the recipe table, the open and done combinations and the
// id counter. Integers are little-endian int32; strings an int32 length and
// their bytes.
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "framework/Log.h"
#include "game/CombiManager.h"
#include "platform/Clock.h"

namespace {

// The smallest records, to refuse a count the rest of the record cannot hold.
constexpr uint64_t kMinString = 4;
// Each minimum adds up what the writers emit for empty names and empty lists. An entry is a name
// length, an age and an instance, 12 bytes; an element adds three integers for 24. A formula is
// two flags and two counts, 16; a recipe 20, a combination 28. Change a writer and its minimum
// together: one set too high refuses good records.
constexpr uint64_t kMinEntry = kMinString + 4 + 4;
constexpr uint64_t kMinElement = kMinEntry + 4 + 4 + 4;
constexpr uint64_t kMinFormula = 4 + 4 + 4 + 4;
constexpr uint64_t kMinRecipe = kMinString + kMinFormula;
constexpr uint64_t kMinCombination = 4 + kMinFormula + kMinString + 4;

void PutString(CByteWriter& out, const std::string& text) { CCombiManager::WriteName(out, text); }

bool GetName(CByteReader& in, std::string& name) { return CCombiManager::ReadName(in, name); }

// A count of records of at least minSize bytes each, or -1.
int64_t GetCount(CByteReader& in, uint64_t minSize)
{
    const int32_t count = in.ReadI32();
    // With kMinElement at 24, a count of 3 needs 72 bytes to be possible. A refused count also
    // fails the reader, so a caller that only looks at Ok() notices it too.
    if (!in.Ok() || count < 0 || !in.CanHold(uint64_t(count), minSize)) {
        in.Fail();
        return -1;
    }
    return count;
}

void PutElements(CByteWriter& out, const std::vector<CombiElement>& list, uint32_t now)
{
    out.PutI32(int32_t(list.size()));
    for (const CombiElement& element : list) {
        CCombiManager::WriteInventoryEntry(out, element.entry, now);
        out.PutI32(element.state);
        out.PutI32(element.tool ? 1 : 0);
        out.PutI32(element.hidden ? 1 : 0);
    }
}

// Replaces what the list held. A false return can leave it partly filled, so the caller has to
// discard it.
bool GetElements(CByteReader& in, std::vector<CombiElement>& list, uint32_t now)
{
    const int64_t count = GetCount(in, kMinElement);
    if (count < 0)
        return false;
    // The list grows with the elements read: a count the record cannot back
    // takes no room.
    list.clear();
    for (int64_t i = 0; i < count; ++i) {
        CombiElement element;
        // This read also catches a failure in the three integers of the element before it; those
        // of the last element are caught by the final Ok().
        if (!CCombiManager::ReadInventoryEntry(in, element.entry, now))
            return false;
        element.state = in.ReadI32();
        // Anything but 0 reads as true, while the writer puts only 0 or 1.
        element.tool = in.ReadI32() != 0;
        element.hidden = in.ReadI32() != 0;
        list.push_back(std::move(element));
    }
    return in.Ok();
}

void PutFormula(CByteWriter& out, const CombiFormula& formula, uint32_t now)
{
    out.PutI32(formula.decombinationOnly ? 1 : 0);
    out.PutI32(formula.enabled ? 1 : 0);
    PutElements(out, formula.ingredients, now);
    PutElements(out, formula.results, now);
}

bool GetFormula(CByteReader& in, CombiFormula& formula, uint32_t now)
{
    formula.decombinationOnly = in.ReadI32() != 0;
    formula.enabled = in.ReadI32() != 0;
    // The order is that of PutFormula. If the ingredients fail, the results are not read.
    return GetElements(in, formula.ingredients, now) && GetElements(in, formula.results, now);
}

void PutCombinations(CByteWriter& out, const std::map<int32_t, Combination>& table, uint32_t now)
{
    out.PutI32(int32_t(table.size()));
    for (const auto& [id, combination] : table) {
        out.PutI32(id);
        // A combination's two flags mean nothing: written as 0.
        CombiFormula lists = combination.formula;
        // Cleared on a copy: the table is const here and the live combination keeps its flags.
        lists.decombinationOnly = lists.enabled = false;
        PutFormula(out, lists, now);
        PutString(out, combination.recipeId);
        out.PutI32(int32_t(combination.cursorKind));
    }
}

// Needs the recipes of the same record, already read, to check each combination's recipe name
// against them.
bool GetCombinations(CByteReader& in, std::map<int32_t, Combination>& table,
                     const std::map<std::string, CombiFormula>& recipes, uint32_t now)
{
    const int64_t count = GetCount(in, kMinCombination);
    for (int64_t i = 0; i < count; ++i) {
        const int32_t id = in.ReadI32();
        Combination combination;
        if (!GetFormula(in, combination.formula, now) || !GetName(in, combination.recipeId))
            return false;
        // A name with no recipe behind it is emptied and the combination kept, so one lost recipe
        // does not refuse the whole record.
        if (!recipes.count(combination.recipeId))
            combination.recipeId.clear();
        const int32_t kind = in.ReadI32();
        // A value other than 0 and 1 becomes kEnd, so no number outside these three kinds gets
        // into the table.
        combination.cursorKind = kind == 0 ? ElementKind::kIngredient
                                 : kind == 1 ? ElementKind::kResult
                                             : ElementKind::kEnd;
        // If an id comes twice, the later combination replaces the earlier one.
        table[id] = std::move(combination);
    }
    // A refused count of -1 skips the loop and is turned into a failure here.
    return count >= 0 && in.Ok();
}

}  // namespace

void CCombiManager::WriteFormula(CByteWriter& out, const CombiFormula& formula, uint32_t now)
{
    PutFormula(out, formula, now);
}

bool CCombiManager::ReadFormula(CByteReader& in, CombiFormula& formula, uint32_t now)
{
    return GetFormula(in, formula, now);
}

// Stores how old the entry is, not its clock time, because the clock may stand elsewhere when the
// record is loaded.
void CCombiManager::WriteInventoryEntry(CByteWriter& out, const InventoryEntry& entry, uint32_t now)
{
    PutString(out, entry.name);
    // An entry without a time keeps none: its age is written as -1, which no
    // real age reaches (ages past 2^31 count as 0).
    out.PutI32(entry.time == -1 ? -1 : int32_t(AgeMilliseconds(entry.time, now)));
    out.PutI32(entry.instance);
}

bool CCombiManager::ReadInventoryEntry(CByteReader& in, InventoryEntry& entry, uint32_t now)
{
    if (!GetName(in, entry.name))
        return false;
    const int32_t age = in.ReadI32();
    // Turns the age back into a time on the current clock. An age of 5000 loaded at 8000 gives
    // 3000; loaded at 2000 it wraps to -3000, which in 32-bit arithmetic still lies 5000 before
    // now.
    entry.time = age == -1 ? -1 : int32_t(now - uint32_t(age));
    entry.instance = in.ReadI32();
    return in.Ok();
}

void CCombiManager::WriteName(CByteWriter& out, const std::string& name)
{
    out.PutI32(int32_t(name.size()));
    out.PutText(name);
}

bool CCombiManager::ReadName(CByteReader& in, std::string& name)
{
    const int32_t length = in.ReadI32();
    // The sign is tested before the cast, since a negative length would become a huge size_t. The
    // upper bound stops an oversized name before its bytes are read.
    if (!in.Ok() || length < 0 || size_t(length) > kMaxRecordName) {
        in.Fail();
        return false;
    }
    const auto bytes = in.ReadBytes(size_t(length));
    name.assign(bytes.begin(), bytes.end());
    return in.Ok();
}

bool CCombiManager::Save(CByteWriter& out) const { return Save(out, Platform::TimeGetTime()); }

// Load reads the parts in this same order, so a change here needs the same change there. The
// decomposable set is written as names alone, without the mapped values. One now serves the whole
// record, so all ages are measured from the same instant.
bool CCombiManager::Save(CByteWriter& out, uint32_t now) const
{
    out.PutI32(int32_t(m_decomposable.size()));
    for (const auto& [name, flag] : m_decomposable)
        PutString(out, name);
    out.PutI32(int32_t(m_recipes.size()));
    for (const auto& [id, recipe] : m_recipes) {
        PutString(out, id);
        PutFormula(out, recipe, now);
    }
    PutCombinations(out, m_open, now);
    PutCombinations(out, m_done, now);
    out.PutI32(m_nextId);
    return true;
}

bool CCombiManager::Load(CByteReader& in) { return Load(in, Platform::TimeGetTime()); }

// Reads everything into local tables and swaps them in only once the whole record has been read,
// so a damaged record leaves the manager as it was.
bool CCombiManager::Load(CByteReader& in, uint32_t now)
{
    std::map<std::string, int32_t> decomposable;
    std::map<std::string, CombiFormula> recipes;
    std::map<int32_t, Combination> open;
    std::map<int32_t, Combination> done;
    bool ok = true;

    const int64_t names = GetCount(in, kMinString);
    for (int64_t i = 0; ok && i < names; ++i) {
        std::string name;
        ok = GetName(in, name);
        // The value is not in the record; presence of the name is what was saved, and 1 stands for
        // it. After a failed read the entry goes into a table that is thrown away.
        decomposable[name] = 1;
    }
    const int64_t recipeCount = ok ? GetCount(in, kMinRecipe) : -1;
    for (int64_t i = 0; ok && i < recipeCount; ++i) {
        std::string id;
        CombiFormula recipe;
        ok = GetName(in, id) && GetFormula(in, recipe, now);
        recipes[id] = std::move(recipe);
    }
    // The recipes must be complete before either combination table is read, as both are checked
    // against them.
    ok = ok && names >= 0 && recipeCount >= 0 && GetCombinations(in, open, recipes, now) &&
         GetCombinations(in, done, recipes, now);
    // Read even after a failure; the test below then drops the value.
    const int32_t nextId = in.ReadI32();
    if (!ok || !in.Ok()) {
        LogMessage("CCombiManager \\ Load: the combination state is damaged or cut short.");
        return false;
    }
    m_decomposable.swap(decomposable);
    m_recipes.swap(recipes);
    m_open.swap(open);
    m_done.swap(done);
    m_nextId = nextId;
    return true;
}
