#pragma once
#include "game/CombiManager.h"

#include <cstdint>
#include <string>
#include <vector>

// A workshop session on the game's rule book, as the workshop plays it:
// objects dropped on each other, a third part added, the result confirmed,
// a made object and a picked-up one taken apart. Entries are stamped with
// `now` and numbered from the manager's counter.
struct SWorkshopSession {
    int32_t knife = -1;        // handle and blade, then string: a knife, confirmed
    int32_t watch = -1;        // gears and case: a broken watch, confirmed
    int32_t ropes = -1;        // two ropes, still open
    int32_t takenApart = -1;   // the broken watch taken apart again
    int32_t pickedUp = -1;     // a picked-up marine watch taken apart
    InventoryEntry madeWatch;  // the object the watch combination made
};

SWorkshopSession PlayWorkshopSession(CCombiManager& manager, uint32_t now);

// An entry as the workshop makes it: a number from the counter, the time now.
InventoryEntry MakeWorkshopEntry(CCombiManager& manager, const std::string& name, uint32_t now);

// Every answer of the manager that a workshop reads, as text lines: the open
// ids, each combination's recipe, slots and cursor walk, the done records,
// the recipe switches and element states, the counter. Two managers that
// give the same lines behave the same.
std::vector<std::string> DescribeCombiManager(CCombiManager& manager, uint32_t now);
