#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CItem;

// The live-item registry: every item is entered at construction and leaves
// at destruction. It serves diagnostics only; nothing in the running game
// reads it.
class CItemRegistry {
public:
    // Lookups with this kind match every kind, with this state every state.
    static constexpr int32_t kAnyKind = 22;
    static constexpr int32_t kAnyState = 7;

    struct Record {
        const CItem* item = nullptr;
        std::string name;
        int32_t kind = 0;
        int32_t state = 0;
        int32_t previousState = 0;
        uint32_t generation = 0;
        bool mark = false;
    };

    static void Add(const CItem* item);
    static void Remove(const CItem* item);
    // State 1 (created) also takes the item's current name. False when the
    // item is not registered.
    static bool SetState(const CItem* item, int32_t state);
    // Starts a generation: marks are cleared.
    static void NewGeneration();
    static void ClearMarks(int32_t state, int32_t kind);
    // Each lookup appends the matching records and answers the list's length.
    static size_t FindByState(std::vector<Record>& list, int32_t state, int32_t kind);
    static size_t FindMarked(std::vector<Record>& list, int32_t kind);
    static size_t FindUnmarked(std::vector<Record>& list, int32_t kind);
    static size_t FindSinceGeneration(std::vector<Record>& list, uint32_t generation, int32_t kind);
    static const char* GetStateName(int32_t state);
    static size_t GetCount();
};
