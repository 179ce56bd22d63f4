#pragma once
#include "game/CombiFormula.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

class CByteReader;
class CByteWriter;

// The rule book of the workshop: the classes of objects, the recipes that
// combine objects or take them apart, and the combinations in progress and
// done. The constructor builds the game's whole catalogue. Names are compared
// byte for byte, case-sensitively; recipes are visited in byte-wise order of
// their ids.
class CCombiManager {
public:
    // The longest name or id the state record holds.
    static constexpr size_t kMaxRecordName = 255;

    CCombiManager();
    virtual ~CCombiManager() = default;
    CCombiManager(const CCombiManager&) = delete;
    CCombiManager& operator=(const CCombiManager&) = delete;

    // ---- Catalogue building ------------------------------------------------
    // A class of that name that exists already is emptied.
    bool AddClass(const std::string& name);
    // False, and nothing changes, when the class is unknown.
    bool AddObjectToClass(const std::string& className, const std::string& object);
    // Copies the members otherClass has now; false when either is unknown.
    bool AddClassToClass(const std::string& className, const std::string& otherClass);
    // False when the class is unknown; true also when the name was no member.
    bool RemoveObjectFromClass(const std::string& className, const std::string& object);
    // Makes (or resets) the recipe with empty lists, switched on.
    bool NewRecipe(const std::string& id, bool decombinationOnly);
    // "(X)" a tool, "{X}" a hidden part, else the name; false for an unknown id.
    bool AddIngredient(const std::string& id, const std::string& token);
    // "[X]" a result that can be taken apart again, else the name.
    bool AddResult(const std::string& id, const std::string& token);
    // The recipe notation: two ingredients, then the place of "=" decides
    // whether t3 and t4 are ingredients and which tokens are results.
    // t3 to t6 may be null.
    bool AddRecipe(const std::string& id, bool decombinationOnly, const char* t1, const char* t2,
                   const char* t3 = nullptr, const char* t4 = nullptr, const char* t5 = nullptr,
                   const char* t6 = nullptr);

    // ---- Catalogue queries -------------------------------------------------
    bool IsObjectOfClass(const std::string& className, const std::string& object) const;
    bool IsDecomposable(const std::string& name) const { return m_decomposable.count(name) != 0; }
    // An object name fits an element named like it or a class that holds it.
    bool Fits(const std::string& object, const CombiElement& element) const;

    // Logs every name of the catalogue that names no global item of the core,
    // every ingredient class that does not exist and every class result.
    void CheckUnknownObjects() const;
    // The same against another item lookup.
    void CheckUnknownObjects(const std::function<bool(const std::string&)>& isItem) const;

    // ---- Recipes -----------------------------------------------------------
    // False when the id is unknown.
    bool EnableRecipe(const std::string& id, bool enabled);
    const CombiFormula* GetRecipe(const std::string& id) const;
    const std::map<std::string, CombiFormula>& GetRecipes() const { return m_recipes; }
    const std::map<std::string, std::set<std::string>>& GetClasses() const { return m_classes; }
    const std::map<std::string, int32_t>& GetDecomposableSet() const { return m_decomposable; }

    // ---- Open combinations -------------------------------------------------
    // The id counter: returns it and counts on.
    int32_t NewId();
    int32_t PeekNextId() const { return m_nextId; }

    // A dropped on B: the first switched-on combining recipe both fit starts
    // a combination; (false, -1) when none does. The slots A and B went to,
    // -1 for none.
    std::pair<bool, int32_t> StartCombination(const InventoryEntry& a, const InventoryEntry& b, int32_t& slotA,
                                              int32_t& slotB);
    // The slot the object went to; -1 when no recipe fits or the id is unknown.
    int32_t AddObjectToCombination(int32_t id, const InventoryEntry& object);
    // 0 when done or the id is unknown, -1 when no placed slot has the name.
    int32_t RemoveObjectFromCombination(int32_t id, const std::string& name);
    int32_t CloneCombination(int32_t id);
    // The next open id, else the previous, else -1 (also for an unknown id).
    int32_t DeleteCombination(int32_t id);
    const Combination* GetCombination(int32_t id) const;
    bool IsCombinationComplete(int32_t id) const;
    bool HasPlacedObject(int32_t id) const;
    // Marks what the combination makes and keeps it as done under its id.
    void ConfirmCombination(int32_t id);
    bool SetCombinationRecipe(int32_t id, const std::string& recipeId);
    std::string GetRecipeId(int32_t id) const;
    // The made object's very parts when it was made here, else the first
    // recipe that makes it.
    std::pair<bool, int32_t> StartDecombination(const InventoryEntry& object);
    bool AreAllResultsSources(int32_t id) const;
    void MarkResultsPlaced(int32_t id);
    std::pair<bool, CombiElement> FindIngredientFor(int32_t id, const InventoryEntry& object) const;
    std::pair<bool, CombiElement> FindResultFor(int32_t id, const InventoryEntry& object) const;

    // The element cursor: ingredients, then results, then the end record.
    ElementRecord GetFirstElement(int32_t id);
    ElementRecord GetNextElement(int32_t id);
    ElementRecord FindElementOfObject(int32_t id, const std::string& name);
    std::pair<bool, CombiElement> GetCursor(int32_t id) const;

    int32_t GetFirstCombinationId() const;
    int32_t GetNextCombinationId(int32_t id) const;
    int32_t GetPreviousCombinationId(int32_t id) const;
    bool IsFirstCombination(int32_t id) const;
    bool IsLastCombination(int32_t id) const;
    const std::map<int32_t, Combination>& GetOpenCombinations() const { return m_open; }

    // ---- Done combinations -------------------------------------------------
    const Combination* GetDoneCombination(int32_t id) const;
    // The cursor over the done combination that made the object.
    ElementRecord GetFirstSourceElement(const InventoryEntry& object);
    ElementRecord GetNextSourceElement(const InventoryEntry& object);

    // ---- State record ------------------------------------------------------
    // Ages are taken against the millisecond timer at writing and reading.
    bool Save(CByteWriter& out) const;
    bool Save(CByteWriter& out, uint32_t now) const;
    // Replaces the decomposable set, the recipes, both combination tables and
    // the counter; false, with the manager unchanged, for a record that is
    // short, holds a negative or impossible count or a name over 255 bytes.
    bool Load(CByteReader& in);
    bool Load(CByteReader& in, uint32_t now);

    static void WriteInventoryEntry(CByteWriter& out, const InventoryEntry& entry, uint32_t now);
    // A formula as the state record keeps it: the two flags, the ingredient
    // list, the result list.
    static void WriteFormula(CByteWriter& out, const CombiFormula& formula, uint32_t now);
    // False for a short record, an impossible count or a name over 255 bytes.
    static bool ReadFormula(CByteReader& in, CombiFormula& formula, uint32_t now);
    // The smallest record of a formula.
    static constexpr uint64_t kMinFormulaRecord = 16;
    // False for a short record or a name over 255 bytes.
    static bool ReadInventoryEntry(CByteReader& in, InventoryEntry& entry, uint32_t now);
    // A name in the records: an int32 length and its bytes; a length past
    // kMaxRecordName or past the record fails the reader.
    static void WriteName(CByteWriter& out, const std::string& name);
    static bool ReadName(CByteReader& in, std::string& name);

private:
    struct State;

    void BuildClasses();
    void BuildRecipes();
    // The first slot of list not in used that the object fits, or -1.
    int32_t FindFreeIngredient(const std::vector<CombiElement>& list, const std::string& object,
                               const std::vector<bool>& used) const;
    // Rebuilds the combination's slots on a fitting recipe: the new object
    // into the first free slot it fits, the objects placed so far after it.
    void PlaceInto(Combination& combination, const CombiFormula& recipe,
                   const std::vector<CombiElement>& placedBefore, const InventoryEntry& object,
                   const std::vector<int32_t>& foundSlots, int32_t objectSlot, int32_t& resultSlot) const;
    ElementRecord FirstElement(Combination& combination) const;
    ElementRecord NextElement(Combination& combination) const;
    std::pair<bool, CombiElement> FindIn(int32_t id, const InventoryEntry& object, bool results) const;
    Combination* Open(int32_t id);
    const Combination* Open(int32_t id) const;

    std::map<std::string, int32_t> m_decomposable;
    std::map<std::string, CombiFormula> m_recipes;
    std::map<int32_t, Combination> m_open;
    std::map<int32_t, Combination> m_done;
    std::map<std::string, std::set<std::string>> m_classes;
    int32_t m_nextId = 0;
    // Whether a class was made whose name does not begin with "@".
    bool m_classesWithoutMark = false;
};
