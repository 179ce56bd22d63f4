#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The records of the workshop's rule book: objects held by the player,
// the elements of a formula, formulas and combinations in progress.

// One object instance held by the player.
struct InventoryEntry {
    std::string name;
    // Drawn from the combination manager's id counter, or the id of the
    // combination that made the object; -1 when none.
    int32_t instance = -1;
    // The millisecond timer when the entry got its name; -1 when none.
    int32_t time = -1;

    bool operator==(const InventoryEntry&) const = default;
};

// The age of something stamped at `time` when the timer reads `now`: the
// unsigned 32-bit difference, so it goes on across the timer's wrap. A
// difference past 2^31 can only be a timer that stepped back and counts as 0.
inline uint32_t AgeMilliseconds(int32_t time, uint32_t now)
{
    const uint32_t age = now - uint32_t(time);
    return age >= 0x80000000u ? 0 : age;
}

// One ingredient or result of a formula.
struct CombiElement {
    enum State : int32_t { kUnknown = 0, kKnown = 1, kPlaced = 2, kSource = 3 };

    InventoryEntry entry;
    int32_t state = kUnknown;
    // Ingredients only: a tool is not used up; a hidden part is never shown
    // nor handed out.
    bool tool = false;
    bool hidden = false;

    const std::string& Name() const { return entry.name; }
    bool operator==(const CombiElement&) const = default;
};

// A recipe of the rule book, a combination's lists, or a line of history.
struct CombiFormula {
    std::vector<CombiElement> ingredients;
    std::vector<CombiElement> results;
    // Recipes: only ever used to take the result apart.
    bool decombinationOnly = false;
    // Recipes: combining lookups skip a recipe switched off.
    bool enabled = true;

    bool operator==(const CombiFormula&) const = default;
};

// Which list the element cursor of a combination is in.
enum class ElementKind : int32_t { kIngredient = 0, kResult = 1, kEnd = 2 };

// What the cursor operations give: the list and a copy of the element; the
// end record carries the empty element.
struct ElementRecord {
    ElementKind kind = ElementKind::kEnd;
    CombiElement element;
};

// A formula being filled with objects, the recipe it follows ("" when none)
// and its element cursor.
struct Combination {
    CombiFormula formula;
    std::string recipeId;
    size_t cursor = 0;
    ElementKind cursorKind = ElementKind::kIngredient;
};
