/*
 * Checks the lookups between key names, engine key codes, mouse button bits and platform codes.
 * Engine codes run from 0 to 123, with 0 standing for an unknown key. The two platform tables
 * leave 0 out and list the rest in order, so the row for a code is found at code - 1.
 */
#include "framework/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KeyNames, NamesGiveTheirCodes)
{
    struct Case {
        const char* name;
        int32_t code;
    };
    // The last row holds the failures. Names match exactly, including case and trailing spaces,
    // and a miss gives 0, the same code that "unknown" has.
    const Case kCases[] = {
        {"escape", 1},  {"zero", 11},   {"enter", 28},  {"f", 33},      {"b", 48},       {"f4", 62},
        {"f11", 84},    {"kana", 89},   {"numpadEnter", 102},           {"home", 108},   {"erase", 117},
        {"appMenu", 120}, {"control", 121}, {"alt", 122}, {"shift", 123},
        {"unknown", 0}, {"Escape", 0},  {"", 0},        {"shift ", 0},  {"nope", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
    EXPECT_EQ(KeyCodeFromName(nullptr), 0);
}

TEST(KeyNames, CodesGiveTheirNames)
{
    EXPECT_STREQ(KeyNameFromCode(0), "unknown");
    EXPECT_STREQ(KeyNameFromCode(1), "escape");
    EXPECT_STREQ(KeyNameFromCode(57), "space");
    EXPECT_STREQ(KeyNameFromCode(123), "shift");
    EXPECT_EQ(KeyNameFromCode(124), nullptr);
    EXPECT_EQ(KeyNameFromCode(-1), nullptr);
    std::set<std::string> names;
    for (int32_t code = 0; code < kEngineKeyCount; ++code) {
        // Asserted, because a null name would go into a std::string below.
        ASSERT_NE(KeyNameFromCode(code), nullptr) << code;
        EXPECT_EQ(KeyCodeFromName(KeyNameFromCode(code)), code) << code;
        names.insert(KeyNameFromCode(code));
    }
    // As many different names as codes, so no two codes share a name.
    EXPECT_EQ(names.size(), 124u);
}

TEST(KeyNames, MouseButtonNames)
{
    struct Case {
        const char* name;
        uint32_t bit;
    };
    // The bits skip 8, which has no name. An unknown name gives 0 and an unknown bit gives null.
    const Case kCases[] = {{"left", 1}, {"right", 2}, {"middle", 4}, {"up", 16}, {"down", 32}};
    for (const Case& c : kCases) {
        EXPECT_EQ(MouseButtonFromName(c.name), c.bit) << c.name;
        EXPECT_STREQ(MouseButtonName(c.bit), c.name) << c.bit;
    }
    EXPECT_EQ(MouseButtonFromName("Left"), 0u);
    EXPECT_EQ(MouseButtonFromName("fourth"), 0u);
    EXPECT_EQ(MouseButtonName(8), nullptr);
    EXPECT_EQ(MouseButtonName(0), nullptr);
}

TEST(KeyNames, DirectInputTableNamesEveryCodeOnce)
{
    // A table has to name each code once and in order, since the tests find a row by its code
    // alone.
    const auto table = DirectInputKeyTable();
    ASSERT_EQ(table.size(), 123u);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].engineCode, static_cast<int32_t>(i + 1));
    struct Case {
        int32_t engineCode;
        int32_t key;
    };
    const Case kCases[] = {{1, 1},     {83, 83},    {84, 87},    {88, 102},   {89, 112},   {101, 151},
                           {102, 156}, {103, 157},  {106, 183},  {108, 199},  {117, 211},  {120, 221},
                           {121, 29},  {122, 56},   {123, 42}};
    for (const Case& c : kCases)
        EXPECT_EQ(table[c.engineCode - 1].platformCode, c.key) << KeyNameFromCode(c.engineCode);
}

TEST(KeyNames, VirtualKeyTable)
{
    const auto table = VirtualKeyTable();
    ASSERT_EQ(table.size(), 123u);
    int unmapped = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].engineCode, static_cast<int32_t>(i + 1));
        EXPECT_NE(table[i].platformCode, 0) << KeyNameFromCode(table[i].engineCode);
        // Adds 1 for each row holding 255, the value shared by keys that have no virtual key of
        // their own. A plain 0 is not allowed in any row.
        unmapped += table[i].platformCode == 255;
    }
    EXPECT_EQ(unmapped, 25);
    struct Case {
        const char* name;
        int32_t virtualKey;
    };
    const Case kCases[] = {
        {"escape", 27},   {"zero", 48},         {"a", 65},           {"z", 90},         {"leftControl", 162},
        {"numpadEnter", 108}, {"numpadComma", 110}, {"numpadDecimal", 110}, {"f15", 126}, {"rightAlt", 165},
        {"erase", 46},    {"shift", 16},        {"sysrq", 255},      {"minus", 255},    {"numpadEquals", 255},
    };
    // A misspelt name would give code 0 and so index -1, so the names in the cases must all be
    // known ones.
    for (const Case& c : kCases)
        EXPECT_EQ(table[KeyCodeFromName(c.name) - 1].platformCode, c.virtualKey) << c.name;
}
