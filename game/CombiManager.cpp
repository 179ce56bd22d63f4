/*
 * Matches objects against recipe slots and follows each attempt from the first two objects to the
 * finished product and back to its parts. A class must be made before its members and a recipe
 * before its ingredients and results, since the adding calls refuse unknown names. An open
 * combination works on its own copy of a recipe's lists, and the state of each element says
 * whether its slot is filled. ConfirmCombination writes the combination's id into its results and
 * copies it to the done table, where StartDecombination and the source cursor find it by the
 * object's instance. Open, cloned and decombined combinations draw their ids from one counter.
 */
#include "game/CombiManager.h"

#include "core/Core.h"
#include "framework/Log.h"

#include <cstring>

namespace {

// CheckUnknownObjects accepts this name without asking the item lookup.
const char kNull[] = "NULL";

bool IsClassName(const std::string& name) { return !name.empty() && name[0] == '@'; }

// The token without its first and last character when it opens with `open`.
bool Unwrap(const std::string& token, char open, std::string& name)
{
    // A false return leaves name untouched, so callers can try one bracket after another. The last
    // character is cut without being looked at: "(Saw)" gives "Saw", and a lone "(" gives an empty
    // name.
    if (token.empty() || token[0] != open)
        return false;
    name = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
    return true;
}

// The null test comes first because AddRecipe passes optional tokens, and strcmp must not be given
// null.
bool Is(const char* token, const char* text) { return token && std::strcmp(token, text) == 0; }

// Stands for the end of a walk, an empty formula and an unknown id alike, so a loop that stops on
// its kind needs no separate check for a bad id.
const ElementRecord kEndRecord{};

}  // namespace

// ---- Catalogue building ----------------------------------------------------

bool CCombiManager::AddClass(const std::string& name)
{
    // The flag is never reset here: one class without the mark makes Fits look up every element
    // name as a possible class from then on.
    m_classesWithoutMark = m_classesWithoutMark || !IsClassName(name);
    m_classes[name].clear();
    return true;
}

bool CCombiManager::AddObjectToClass(const std::string& className, const std::string& object)
{
    const auto it = m_classes.find(className);
    if (it == m_classes.end())
        return false;
    it->second.insert(object);
    return true;
}

bool CCombiManager::AddClassToClass(const std::string& className, const std::string& otherClass)
{
    const auto target = m_classes.find(className);
    const auto source = m_classes.find(otherClass);
    if (target == m_classes.end() || source == m_classes.end())
        return false;
    // The copy matters when both names are the same class, because a set must not be given a range
    // of its own elements to insert.
    const std::set<std::string> members = source->second;
    target->second.insert(members.begin(), members.end());
    return true;
}

bool CCombiManager::RemoveObjectFromClass(const std::string& className, const std::string& object)
{
    const auto it = m_classes.find(className);
    if (it == m_classes.end())
        return false;
    it->second.erase(object);
    return true;
}

bool CCombiManager::NewRecipe(const std::string& id, bool decombinationOnly)
{
    // Indexing creates the recipe when the id is new; the assignment then wipes lists, flags and
    // learned states of an older one. Open combinations are not touched, as they hold copies of
    // the lists.
    CombiFormula& recipe = m_recipes[id];
    recipe = CombiFormula{};
    recipe.decombinationOnly = decombinationOnly;
    recipe.enabled = true;
    return true;
}

bool CCombiManager::AddIngredient(const std::string& id, const std::string& token)
{
    const auto it = m_recipes.find(id);
    if (it == m_recipes.end())
        return false;
    CombiElement element;
    // A token is a tool or a hidden part, not both, because the first bracket decides. The name is
    // stored without brackets, so that Fits can compare it with plain object names.
    if (Unwrap(token, '(', element.entry.name))
        element.tool = true;
    else if (Unwrap(token, '{', element.entry.name))
        element.hidden = true;
    else
        element.entry.name = token;
    it->second.ingredients.push_back(std::move(element));
    return true;
}

bool CCombiManager::AddResult(const std::string& id, const std::string& token)
{
    const auto it = m_recipes.find(id);
    if (it == m_recipes.end())
        return false;
    CombiElement element;
    // The mark is kept by object name, not by recipe. It therefore holds for the object whichever
    // recipe makes it, and resetting this recipe with NewRecipe does not take it back.
    if (Unwrap(token, '[', element.entry.name))
        m_decomposable[element.entry.name] = 1;
    else
        element.entry.name = token;
    it->second.results.push_back(std::move(element));
    return true;
}

// An existing recipe of this id is replaced, not extended. Null tokens are skipped, so a short
// recipe simply ends early.
bool CCombiManager::AddRecipe(const std::string& id, bool decombinationOnly, const char* t1, const char* t2,
                              const char* t3, const char* t4, const char* t5, const char* t6)
{
    NewRecipe(id, decombinationOnly);
    auto ingredient = [&](const char* token) {
        if (token)
            AddIngredient(id, token);
    };
    auto result = [&](const char* token) {
        if (token)
            AddResult(id, token);
    };
    ingredient(t1);
    ingredient(t2);
    // Four ingredients and one result: a, b, c, d, "=", e. The sign is looked for from the right,
    // at t5 and then at t4.
    if (Is(t5, "=")) {
        ingredient(t3);
        ingredient(t4);
        result(t6);
    } else if (Is(t4, "=")) {
        // Three ingredients and up to two results: a, b, c, "=", d, e.
        ingredient(t3);
        result(t5);
        result(t6);
    } else {
        // Two ingredients and up to three results: a, b, "=", c, d, e. Here t3 is taken to be the
        // sign and is not read.
        result(t4);
        result(t5);
        result(t6);
    }
    return true;
}

// ---- Catalogue queries -----------------------------------------------------

bool CCombiManager::IsObjectOfClass(const std::string& className, const std::string& object) const
{
    const auto it = m_classes.find(className);
    return it != m_classes.end() && it->second.count(object) != 0;
}

// The order of the arguments matters: the object is a plain name, while the element may name a
// class. With "@Wood" holding "Plank", the object "Plank" fits an element "@Wood", but not the
// other way round.
bool CCombiManager::Fits(const std::string& object, const CombiElement& element) const
{
    if (element.Name() == object)
        return true;
    // Only a name that can be a class is looked up.
    return (m_classesWithoutMark || IsClassName(element.Name())) && IsObjectOfClass(element.Name(), object);
}

void CCombiManager::CheckUnknownObjects() const
{
    CheckUnknownObjects([](const std::string& name) {
        const CCore* core = CCore::GetInstance();
        // Without a core no name is found, so the log then lists each object name except "NULL".
        return core && core->FindGlobalItem(name.c_str()) != nullptr;
    });
}

void CCombiManager::CheckUnknownObjects(const std::function<bool(const std::string&)>& isItem) const
{
    auto checkObject = [&](const std::string& name) {
        if (name != kNull && !isItem(name))
            LogMessage("CCombiManager \\ CheckUnknownObjects: Unknown object '%s'.", name.c_str());
    };
    for (const auto& [className, members] : m_classes)
        for (const std::string& member : members)
            checkObject(member);
    for (const auto& [id, recipe] : m_recipes) {
        for (const CombiElement& ingredient : recipe.ingredients) {
            if (!IsClassName(ingredient.Name()))
                checkObject(ingredient.Name());
            else if (!m_classes.count(ingredient.Name()))
                LogMessage("CCombiManager \\ CheckUnknownObjects: Unknown class '%s'.", ingredient.Name().c_str());
        }
        for (const CombiElement& result : recipe.results) {
            if (IsClassName(result.Name()))
                LogMessage("CCombiManager \\ CheckUnknownObjects: a combi result is a class ('%s').",
                           result.Name().c_str());
            else
                checkObject(result.Name());
        }
    }
}

// ---- Recipes ---------------------------------------------------------------

bool CCombiManager::EnableRecipe(const std::string& id, bool enabled)
{
    const auto it = m_recipes.find(id);
    if (it == m_recipes.end())
        return false;
    it->second.enabled = enabled;
    return true;
}

// The pointer leads into the recipe table itself, so later changes such as EnableRecipe or newly
// learned states show through it.
const CombiFormula* CCombiManager::GetRecipe(const std::string& id) const
{
    const auto it = m_recipes.find(id);
    return it == m_recipes.end() ? nullptr : &it->second;
}

// ---- Open combinations -----------------------------------------------------

int32_t CCombiManager::NewId()
{
    const int32_t id = m_nextId;
    // The step is done in unsigned arithmetic because overflow of a signed integer is undefined in
    // C++. After 2147483647 the counter goes on at -2147483648.
    m_nextId = int32_t(uint32_t(m_nextId) + 1);
    return id;
}

// Null means the id is not open. The pointer stays good while other combinations are added or
// deleted, since map entries do not move.
Combination* CCombiManager::Open(int32_t id)
{
    const auto it = m_open.find(id);
    return it == m_open.end() ? nullptr : &it->second;
}

const Combination* CCombiManager::Open(int32_t id) const
{
    const auto it = m_open.find(id);
    return it == m_open.end() ? nullptr : &it->second;
}

// The list and used must have the same length. Callers mark the returned slot before they ask for
// the next object, so two equal objects need two fitting slots.
int32_t CCombiManager::FindFreeIngredient(const std::vector<CombiElement>& list, const std::string& object,
                                          const std::vector<bool>& used) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (!used[i] && Fits(object, list[i]))
            return int32_t(i);
    return -1;
}

std::pair<bool, int32_t> CCombiManager::StartCombination(const InventoryEntry& a, const InventoryEntry& b,
                                                         int32_t& slotA, int32_t& slotB)
{
    // Both slots are cleared before the search, so a failed start reports -1 for each; the placing
    // loop below also reads -1 as "not placed yet".
    slotA = slotB = -1;
    int32_t matches = 0;
    Combination combination;
    std::vector<bool> used;
    for (auto& [id, recipe] : m_recipes) {
        if (!recipe.enabled || recipe.decombinationOnly)
            continue;
        used.assign(recipe.ingredients.size(), false);
        const int32_t freeA = FindFreeIngredient(recipe.ingredients, a.name, used);
        if (freeA >= 0)
            used[size_t(freeA)] = true;
        // B is sought with A's slot already taken, so a recipe with a single slot that fits both
        // objects is turned down.
        const int32_t freeB = FindFreeIngredient(recipe.ingredients, b.name, used);
        if (freeA < 0 || freeB < 0)
            continue;
        // The first match in id order wins; later ones must not overwrite its lists or slots.
        if (matches++ != 0)
            continue;
        combination.formula.ingredients = recipe.ingredients;
        combination.formula.results = recipe.results;
        combination.recipeId = id;
        for (size_t i = 0; i < recipe.ingredients.size(); ++i) {
            const InventoryEntry* placed = nullptr;
            // This walk reaches the slots found by the test above. With A "Rope", B "Hook" and the
            // slots Hook, Rope, slot 0 does not fit A and takes B, then slot 1 takes A: slotA is 1
            // and slotB is 0.
            if (slotA == -1 && Fits(a.name, recipe.ingredients[i])) {
                placed = &a;
                slotA = int32_t(i);
            } else if (slotB == -1 && Fits(b.name, recipe.ingredients[i])) {
                placed = &b;
                slotB = int32_t(i);
            }
            if (!placed)
                continue;
            combination.formula.ingredients[i].entry = *placed;
            combination.formula.ingredients[i].state = CombiElement::kPlaced;
            // This marks the catalogue's recipe, not the combination, so the ingredient counts as
            // known in lists copied from the recipe later.
            recipe.ingredients[i].state = CombiElement::kKnown;
        }
    }
    if (matches == 0)
        return {false, -1};
    // The id is drawn only after a match, so failed attempts use up no numbers.
    const int32_t id = NewId();
    m_open[id] = std::move(combination);
    return {true, id};
}

void CCombiManager::PlaceInto(Combination& combination, const CombiFormula& recipe,
                              const std::vector<CombiElement>& placedBefore, const InventoryEntry& object,
                              const std::vector<int32_t>& foundSlots, int32_t objectSlot, int32_t& resultSlot) const
{
    const int32_t slotBefore = resultSlot;
    // The old slots are moved out because the list is rebuilt from the recipe. From the second
    // fitting recipe on, they already contain the new object, which is then carried over like any
    // other.
    std::vector<CombiElement> old = std::move(combination.formula.ingredients);
    std::vector<CombiElement>& slots = combination.formula.ingredients;
    slots = recipe.ingredients;
    for (size_t i = 0; i < slots.size(); ++i) {
        // The new object has first choice of each slot until it is placed; resultSlot then shuts
        // this branch, so it cannot be placed twice.
        if (resultSlot == -1 && slots[i].state != CombiElement::kPlaced && Fits(object.name, slots[i])) {
            slots[i].entry = object;
            slots[i].state = CombiElement::kPlaced;
            resultSlot = int32_t(i);
            continue;
        }
        for (auto it = old.begin(); it != old.end(); ++it) {
            if (it->state == CombiElement::kPlaced && Fits(it->Name(), slots[i])) {
                slots[i].entry = it->entry;
                slots[i].state = CombiElement::kPlaced;
                // An object leaves the old list once seated, so it fills one slot only. The loop
                // must stop here because erasing invalidates the iterator.
                old.erase(it);
                break;
            }
        }
    }
    bool lost = false;
    // Objects still marked as placed in the old list found no slot. Take slots "@Wood" and
    // "Plank", with "@Wood" holding "Plank" and "Stick": if "Stick" is placed and "Plank" arrives,
    // "Plank" takes slot 0 and "Stick" does not fit slot 1.
    for (const CombiElement& element : old)
        lost = lost || element.state == CombiElement::kPlaced;
    if (!lost)
        return;
    // First-come filling left a placed object without a slot: every object
    // goes to the slot the fit test found for it instead.
    slots = recipe.ingredients;
    // Entry i of foundSlots belongs to entry i of placedBefore. In the example above this seats
    // "Stick" in slot 0 and "Plank" in slot 1.
    for (size_t i = 0; i < placedBefore.size(); ++i) {
        CombiElement& slot = slots[size_t(foundSlots[i])];
        slot.entry = placedBefore[i].entry;
        slot.state = CombiElement::kPlaced;
    }
    CombiElement& slot = slots[size_t(objectSlot)];
    slot.entry = object;
    slot.state = CombiElement::kPlaced;
    if (slotBefore == -1)
        resultSlot = objectSlot;
}

// Each switched-on combining recipe must seat the objects placed so far, one slot each, and then
// the new one. PlaceInto runs only after that test, so when no recipe fits, the combination is
// unchanged and -1 is returned.
int32_t CCombiManager::AddObjectToCombination(int32_t id, const InventoryEntry& object)
{
    Combination* combination = Open(id);
    if (!combination)
        return -1;
    // Every recipe is tried against the objects placed before this one came.
    std::vector<CombiElement> placed;
    for (const CombiElement& element : combination->formula.ingredients)
        if (element.state == CombiElement::kPlaced)
            placed.push_back(element);
    int32_t resultSlot = -1;
    int32_t matches = 0;
    std::vector<bool> used;
    std::vector<int32_t> found;
    for (auto& [recipeId, recipe] : m_recipes) {
        if (!recipe.enabled || recipe.decombinationOnly)
            continue;
        used.assign(recipe.ingredients.size(), false);
        found.clear();
        for (const CombiElement& element : placed) {
            const int32_t slot = FindFreeIngredient(recipe.ingredients, element.Name(), used);
            if (slot < 0)
                break;
            used[size_t(slot)] = true;
            found.push_back(slot);
        }
        // Fewer slots than objects means the loop stopped at an object this recipe has no room
        // for.
        if (found.size() != placed.size())
            continue;
        const int32_t objectSlot = FindFreeIngredient(recipe.ingredients, object.name, used);
        if (objectSlot < 0)
            continue;
        const int32_t before = resultSlot;
        PlaceInto(*combination, recipe, placed, object, found, objectSlot, resultSlot);
        // Only the recipe that first gives the object a slot learns the ingredient; resultSlot is
        // already set for later ones.
        if (before == -1 && resultSlot != -1)
            recipe.ingredients[size_t(resultSlot)].state = CombiElement::kKnown;
        if (matches++ == 0) {
            combination->formula.results = recipe.results;
            combination->recipeId = recipeId;
        }
    }
    return resultSlot;
}

int32_t CCombiManager::RemoveObjectFromCombination(int32_t id, const std::string& name)
{
    Combination* combination = Open(id);
    if (!combination)
        return 0;
    for (CombiElement& element : combination->formula.ingredients) {
        if (element.state == CombiElement::kPlaced && element.Name() == name) {
            // Only the state changes and the entry stays in the slot. That is enough, because
            // AddObjectToCombination gathers placed slots only and rebuilds the list from a
            // recipe. Of several equal objects, the first is removed.
            element.state = CombiElement::kKnown;
            return 0;
        }
    }
    return -1;
}

// An unknown id still yields a new id, with an empty combination behind it. The copy includes the
// cursor position.
int32_t CCombiManager::CloneCombination(int32_t id)
{
    const Combination* source = Open(id);
    Combination copy = source ? *source : Combination{};
    const int32_t newId = NewId();
    m_open[newId] = std::move(copy);
    return newId;
}

int32_t CCombiManager::DeleteCombination(int32_t id)
{
    if (!m_open.count(id))
        return -1;
    // The neighbour must be found before the erase, as both lookups start from the id itself. With
    // 3, 5 and 9 open, deleting 5 gives 9 and deleting 9 gives 5.
    int32_t next = GetNextCombinationId(id);
    if (next == -1)
        next = GetPreviousCombinationId(id);
    m_open.erase(id);
    return next;
}

const Combination* CCombiManager::GetCombination(int32_t id) const { return Open(id); }

// A combination without ingredients counts as complete; an unknown id does not.
bool CCombiManager::IsCombinationComplete(int32_t id) const
{
    const Combination* combination = Open(id);
    if (!combination)
        return false;
    for (const CombiElement& element : combination->formula.ingredients)
        if (element.state != CombiElement::kPlaced)
            return false;
    return true;
}

bool CCombiManager::HasPlacedObject(int32_t id) const
{
    const Combination* combination = Open(id);
    if (!combination)
        return false;
    for (const CombiElement& element : combination->formula.ingredients)
        if (element.state == CombiElement::kPlaced)
            return true;
    return false;
}

// The combination stays open afterwards; the done table receives a copy.
void CCombiManager::ConfirmCombination(int32_t id)
{
    Combination* combination = Open(id);
    if (!combination)
        return;
    const auto recipe = m_recipes.find(combination->recipeId);
    std::vector<CombiElement>& results = combination->formula.results;
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is checked because NewRecipe may have reset the recipe since its results were
        // copied, leaving a shorter list.
        if (recipe != m_recipes.end() && i < recipe->second.results.size())
            recipe->second.results[i].state = CombiElement::kKnown;
        results[i].state = CombiElement::kPlaced;
        // This links the product to its parts: StartDecombination looks up the object's instance
        // in the done table. It must be set before the copy below is taken.
        results[i].entry.instance = id;
    }
    m_done[id] = *combination;
}

bool CCombiManager::SetCombinationRecipe(int32_t id, const std::string& recipeId)
{
    Combination* combination = Open(id);
    const auto recipe = m_recipes.find(recipeId);
    if (!combination || recipe == m_recipes.end())
        return false;
    combination->formula.ingredients = recipe->second.ingredients;
    combination->formula.results = recipe->second.results;
    combination->recipeId = recipeId;
    // Every slot counts as filled although no object was dropped, so IsCombinationComplete is true
    // at once. The entries are those of the recipe and may name classes.
    for (CombiElement& element : combination->formula.ingredients)
        element.state = CombiElement::kPlaced;
    for (CombiElement& element : combination->formula.results)
        element.state = CombiElement::kPlaced;
    combination->cursor = 0;
    combination->cursorKind = ElementKind::kIngredient;
    return true;
}

std::string CCombiManager::GetRecipeId(int32_t id) const
{
    const Combination* combination = Open(id);
    return combination ? combination->recipeId : std::string();
}

std::pair<bool, int32_t> CCombiManager::StartDecombination(const InventoryEntry& object)
{
    Combination combination;
    bool found = false;
    if (const auto done = m_done.find(object.instance); done != m_done.end()) {
        // The done record is used up: its parts move into the new open combination and the entry
        // is erased. The cursor restarts because an earlier walk may have left it anywhere.
        combination = std::move(done->second);
        combination.cursor = 0;
        combination.cursorKind = ElementKind::kIngredient;
        m_done.erase(done);
        found = true;
    }
    for (auto it = m_recipes.begin(); !found && it != m_recipes.end(); ++it) {
        // Neither the enabled flag nor decombinationOnly is tested, so recipes closed to combining
        // still serve here. The result must have the object's exact name; classes are not
        // consulted.
        for (const CombiElement& result : it->second.results) {
            if (result.Name() != object.name)
                continue;
            combination.formula.ingredients = it->second.ingredients;
            combination.formula.results = it->second.results;
            combination.recipeId = it->first;
            found = true;
            break;
        }
    }
    if (!found)
        return {false, -1};
    for (CombiElement& element : combination.formula.ingredients)
        element.state = CombiElement::kPlaced;
    // Results are the source here and the ingredients are what comes out, which is why the
    // ingredients above are marked as placed.
    for (CombiElement& element : combination.formula.results)
        element.state = CombiElement::kSource;
    const int32_t id = NewId();
    m_open[id] = std::move(combination);
    return {true, id};
}

// An unknown id and an empty result list both give true, unlike in IsCombinationComplete, where an
// unknown id gives false.
bool CCombiManager::AreAllResultsSources(int32_t id) const
{
    const Combination* combination = Open(id);
    if (!combination)
        return true;
    for (const CombiElement& element : combination->formula.results)
        if (element.state != CombiElement::kSource)
            return false;
    return true;
}

void CCombiManager::MarkResultsPlaced(int32_t id)
{
    if (Combination* combination = Open(id))
        for (CombiElement& element : combination->formula.results)
            element.state = CombiElement::kPlaced;
}

// Gives a copy of the first fitting element, whatever its state; changing it does not change the
// combination.
std::pair<bool, CombiElement> CCombiManager::FindIn(int32_t id, const InventoryEntry& object, bool results) const
{
    const Combination* combination = Open(id);
    if (!combination)
        return {false, CombiElement{}};
    const auto& list = results ? combination->formula.results : combination->formula.ingredients;
    for (const CombiElement& element : list)
        if (Fits(object.name, element))
            return {true, element};
    return {false, CombiElement{}};
}

std::pair<bool, CombiElement> CCombiManager::FindIngredientFor(int32_t id, const InventoryEntry& object) const
{
    return FindIn(id, object, false);
}

std::pair<bool, CombiElement> CCombiManager::FindResultFor(int32_t id, const InventoryEntry& object) const
{
    return FindIn(id, object, true);
}

// ---- The element cursor ----------------------------------------------------

ElementRecord CCombiManager::FirstElement(Combination& combination) const
{
    const CombiFormula& formula = combination.formula;
    // The cursor lives in the combination, so walks over the same one disturb each other.
    combination.cursor = 0;
    if (!formula.ingredients.empty()) {
        combination.cursorKind = ElementKind::kIngredient;
        return {ElementKind::kIngredient, formula.ingredients[0]};
    }
    if (!formula.results.empty()) {
        combination.cursorKind = ElementKind::kResult;
        return {ElementKind::kResult, formula.results[0]};
    }
    combination.cursorKind = ElementKind::kEnd;
    return kEndRecord;
}

ElementRecord CCombiManager::NextElement(Combination& combination) const
{
    const CombiFormula& formula = combination.formula;
    if (combination.cursorKind == ElementKind::kIngredient) {
        // With two ingredients and one result, a walk gives ingredient 0, ingredient 1, result 0
        // and then the end record.
        if (++combination.cursor < formula.ingredients.size())
            return {ElementKind::kIngredient, formula.ingredients[combination.cursor]};
        combination.cursor = 0;
        combination.cursorKind = ElementKind::kResult;
        if (!formula.results.empty())
            return {ElementKind::kResult, formula.results[0]};
        combination.cursorKind = ElementKind::kEnd;
        return kEndRecord;
    }
    if (combination.cursorKind == ElementKind::kResult) {
        if (++combination.cursor < formula.results.size())
            return {ElementKind::kResult, formula.results[combination.cursor]};
        // The kind stays at the end, so further calls keep returning the end record until a walk
        // is restarted.
        combination.cursorKind = ElementKind::kEnd;
    }
    return kEndRecord;
}

ElementRecord CCombiManager::GetFirstElement(int32_t id)
{
    Combination* combination = Open(id);
    return combination ? FirstElement(*combination) : kEndRecord;
}

ElementRecord CCombiManager::GetNextElement(int32_t id)
{
    Combination* combination = Open(id);
    return combination ? NextElement(*combination) : kEndRecord;
}

ElementRecord CCombiManager::FindElementOfObject(int32_t id, const std::string& name)
{
    Combination* combination = Open(id);
    if (!combination)
        return kEndRecord;
    // The search moves the shared cursor. After a hit, GetCursor returns the same element and
    // GetNextElement goes on from there; after a miss the cursor stands at the end.
    for (ElementRecord record = FirstElement(*combination); record.kind != ElementKind::kEnd;
         record = NextElement(*combination)) {
        // The roles are reversed compared with Fits: here the name asked for may be a class that
        // holds the element's name.
        if (record.element.Name() == name || IsObjectOfClass(name, record.element.Name()))
            return record;
    }
    return kEndRecord;
}

std::pair<bool, CombiElement> CCombiManager::GetCursor(int32_t id) const
{
    const Combination* combination = Open(id);
    if (!combination)
        return {false, CombiElement{}};
    const CombiFormula& formula = combination->formula;
    const std::vector<CombiElement>* list = combination->cursorKind == ElementKind::kIngredient ? &formula.ingredients
                                            : combination->cursorKind == ElementKind::kResult ? &formula.results
                                                                                              : nullptr;
    // The range check covers a cursor at 0 over an empty list, as after SetCombinationRecipe with
    // a recipe that has no ingredients.
    if (!list || combination->cursor >= list->size())
        return {false, CombiElement{}};
    return {true, (*list)[combination->cursor]};
}

// ---- Open ids --------------------------------------------------------------

int32_t CCombiManager::GetFirstCombinationId() const { return m_open.empty() ? -1 : m_open.begin()->first; }

// Neighbours follow numeric id order. -1 means there is none, or that the id is not open.
int32_t CCombiManager::GetNextCombinationId(int32_t id) const
{
    const auto it = m_open.find(id);
    if (it == m_open.end() || std::next(it) == m_open.end())
        return -1;
    return std::next(it)->first;
}

int32_t CCombiManager::GetPreviousCombinationId(int32_t id) const
{
    const auto it = m_open.find(id);
    if (it == m_open.end() || it == m_open.begin())
        return -1;
    return std::prev(it)->first;
}

bool CCombiManager::IsFirstCombination(int32_t id) const { return !m_open.empty() && m_open.begin()->first == id; }

// A single open combination is both first and last.
bool CCombiManager::IsLastCombination(int32_t id) const { return !m_open.empty() && m_open.rbegin()->first == id; }

// ---- Done combinations -----------------------------------------------------

const Combination* CCombiManager::GetDoneCombination(int32_t id) const
{
    const auto it = m_done.find(id);
    return it == m_done.end() ? nullptr : &it->second;
}

// After StartDecombination has taken the record out of the done table, the same object gives the
// end record.
ElementRecord CCombiManager::GetFirstSourceElement(const InventoryEntry& object)
{
    const auto it = m_done.find(object.instance);
    return it == m_done.end() ? kEndRecord : FirstElement(it->second);
}

// The done copy keeps the cursor position it had when confirmed, so GetFirstSourceElement must be
// called first to walk from the start.
ElementRecord CCombiManager::GetNextSourceElement(const InventoryEntry& object)
{
    const auto it = m_done.find(object.instance);
    return it == m_done.end() ? kEndRecord : NextElement(it->second);
}
