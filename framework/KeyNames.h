#pragma once
#include <cstdint>
#include <span>

// The engine's own key codes 0 to 123 have fixed names; the key-code tables
// tie them to the codes a keyboard input path produces.

// One pair of a key-code table.
struct CKeyCodePair {
    int32_t engineCode;
    int32_t platformCode;
};

constexpr int32_t kEngineKeyCount = 124;

// The engine code of a key name (exact, case-sensitive); 0 when none.
int32_t KeyCodeFromName(const char* name);
// The name of an engine code; nullptr outside 0..123.
const char* KeyNameFromCode(int32_t code);

// Mouse button bits by name: "left" 1, "right" 2, "middle" 4, "up" 16,
// "down" 32; 0 for any other text.
uint32_t MouseButtonFromName(const char* name);
// The reverse; nullptr for any other bit (the fourth button, 8, included).
const char* MouseButtonName(uint32_t bit);

// Engine codes 1..123 to the buffered keyboard's key codes.
std::span<const CKeyCodePair> DirectInputKeyTable();
// Engine codes 1..123 to virtual-key codes; 255 for keys without one.
std::span<const CKeyCodePair> VirtualKeyTable();
