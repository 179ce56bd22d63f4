/*
 * Ties engine key codes to names and to the codes of two keyboard input paths, and mouse button
 * bits to names. The tables are built at compile time from plain lists in which an entry's
 * position gives its engine code, so inserting or removing an entry shifts the code of those after
 * it. Lookups are linear scans over these constant tables and share no changing state. The two
 * pair tables go out as views, in the form CKeyboard::InstallKeyTable takes.
 */
#include "framework/KeyNames.h"

#include <array>
#include <cstring>

namespace {

struct KeyName {
    int32_t code;
    const char* name;
};

// The 123 named keys in code order, then "unknown".
constexpr std::array<const char*, kEngineKeyCount - 1> kNames = {
    "escape", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "zero", "minus", "equals",
    "backspace", "tab", "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "leftBracket", "rightBracket", "enter",
    "leftControl", "a", "s", "d", "f", "g", "h", "j", "k", "l", "semicolon", "apostrophe", "grave", "leftShift",
    "backslash", "z", "x", "c", "v", "b", "n", "m", "comma", "period", "slash", "rightShift", "numpadMultiply",
    "leftAlt", "space", "capital", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "numLock",
    "scrollLock", "numpadSeven", "numpadEight", "numpadNine", "numpadSubtract", "numpadFour", "numpadFive",
    "numpadSix", "numpadAdd", "numpadOne", "numpadTwo", "numpadThree", "numpadZero", "numpadDecimal", "f11", "f12",
    "f13", "f14", "f15", "kana", "convert", "noConvert", "yen", "numpadEquals", "circumflex", "at", "colon",
    "underline", "kanji", "stop", "ax", "unlabeled", "numpadEnter", "rightControl", "numpadComma", "numpadDivide",
    "sysrq", "rightAlt", "home", "up", "pageUp", "left", "right", "end", "down", "pageDown", "insert", "erase",
    "leftWindows", "rightWindows", "appMenu", "control", "alt", "shift",
};

constexpr std::array<KeyName, kEngineKeyCount> MakeNameTable()
{
    std::array<KeyName, kEngineKeyCount> table{};
    // Codes start at 1 while positions start at 0: kNames[0], "escape", gets code 1 and
    // kNames[122], "shift", gets code 123.
    for (int32_t i = 0; i < kEngineKeyCount - 1; ++i)
        table[i] = {i + 1, kNames[i]};
    // Code 0 sits at the end, so a position in this table is not the code; searches must compare
    // the code field.
    table[kEngineKeyCount - 1] = {0, "unknown"};
    return table;
}

constexpr std::array<KeyName, kEngineKeyCount> kNameTable = MakeNameTable();

// Buffered keyboard codes of engine codes 84..120.
constexpr std::array<int32_t, 37> kDirectInputUpper = {
    87,  88,  100, 101, 102, 112, 121, 123, 125, 141, 144, 145, 146, 147, 148, 149, 150, 151, 156,
    157, 179, 181, 183, 184, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220, 221,
};

constexpr std::array<CKeyCodePair, 123> MakeDirectInputTable()
{
    std::array<CKeyCodePair, 123> table{};
    for (int32_t code = 1; code <= 83; ++code)
        table[code - 1] = {code, code};
    // The first pass puts {84, 87} at position 83 and the last puts {120, 221} at position 119,
    // which leaves three places free.
    for (int32_t i = 0; i < 37; ++i)
        table[83 + i] = {84 + i, kDirectInputUpper[i]};
    // "control", "alt" and "shift" take the codes of leftControl (29), leftAlt (56) and leftShift
    // (42), so these three platform codes occur twice in the table.
    table[120] = {121, 29};
    table[121] = {122, 56};
    table[122] = {123, 42};
    return table;
}

// Virtual-key codes of engine codes 1..123.
constexpr std::array<int32_t, 123> kVirtualKeys = {
    27,  49,  50,  51,  52,  53,  54,  55,  56,  57,  48,  255, 255, 8,   9,   // escape .. tab
    81,  87,  69,  82,  84,  89,  85,  73,  79,  80,  255, 255, 13,  162,      // q .. leftControl
    65,  83,  68,  70,  71,  72,  74,  75,  76,  255, 255, 255, 160, 255,      // a .. backslash
    90,  88,  67,  86,  66,  78,  77,  255, 255, 255, 161, 106, 164, 32,  20,  // z .. capital
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 144, 145,                // f1 .. scrollLock
    103, 104, 105, 109, 100, 101, 102, 107, 97,  98,  99,  96,  110,           // numpad
    122, 123, 124, 125, 126,                                                   // f11 .. f15
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,           // kana .. unlabeled
    108, 163, 110, 111, 255, 165,                                              // numpadEnter .. rightAlt
    36,  38,  33,  37,  39,  35,  40,  34,  45,  46,  91,  92,  93,            // home .. appMenu
    17,  18,  16,                                                              // control, alt, shift
};

// The engine code is the position plus one: position 14 holds 9 and gives {15, 9} for "tab".
// Several keys share 255, so the way back from that code is not unique.
constexpr std::array<CKeyCodePair, 123> MakeVirtualKeyTable()
{
    std::array<CKeyCodePair, 123> table{};
    for (int32_t i = 0; i < 123; ++i)
        table[i] = {i + 1, kVirtualKeys[i]};
    return table;
}

constexpr std::array<CKeyCodePair, 123> kDirectInputTable = MakeDirectInputTable();
constexpr std::array<CKeyCodePair, 123> kVirtualKeyTable = MakeVirtualKeyTable();

struct ButtonName {
    uint32_t bit;
    const char* name;
};
constexpr ButtonName kButtonNames[] = {{1, "left"}, {2, "right"}, {4, "middle"}, {16, "up"}, {32, "down"}};

}  // namespace

// "unknown" is itself a name with code 0, so a result of 0 does not tell it apart from null or
// from a text that matches nothing.
int32_t KeyCodeFromName(const char* name)
{
    if (!name)
        return 0;
    for (const KeyName& entry : kNameTable)
        if (std::strcmp(entry.name, name) == 0)
            return entry.code;
    return 0;
}

// Code 0 gives "unknown", not null. The result points to a string literal, which the caller must
// not free.
const char* KeyNameFromCode(int32_t code)
{
    for (const KeyName& entry : kNameTable)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

uint32_t MouseButtonFromName(const char* name)
{
    if (!name)
        return 0;
    for (const ButtonName& entry : kButtonNames)
        if (std::strcmp(entry.name, name) == 0)
            return entry.bit;
    return 0;
}

// Compares the whole value, so a mask of several buttons, such as 3 for left and right, gives
// nullptr.
const char* MouseButtonName(uint32_t bit)
{
    for (const ButtonName& entry : kButtonNames)
        if (entry.bit == bit)
            return entry.name;
    return nullptr;
}

// Both views refer to constants that last as long as the program, so a caller may keep them.
std::span<const CKeyCodePair> DirectInputKeyTable() { return kDirectInputTable; }
std::span<const CKeyCodePair> VirtualKeyTable() { return kVirtualKeyTable; }
