#pragma once
#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "items/ItemBlock.h"

#include <cstdint>
#include <string>
#include <vector>

// A scene-item class for tests, benchmarks and fuzzing: "CTestItem". Its
// parameter block names the kind of item to make (a sprite-world item, a
// view, a panorama, a fixed view, a 3D item or a plain item), a file, the
// sounds of its sound set and a view target. Its items write what is done
// to them into a shared event list ("name:Update", "name:OnPaint" ...).
struct TestItemBlock : ItemBlock {
    int32_t kind = 0;
    std::string file;
    std::vector<std::string> sounds;
    CQuaternion rotation{0, 0, 0, 1};
    C3DVector position{0, 0, 0};
};

// The class name the factory knows the test items by.
inline constexpr const char* kTestItemClass = "CTestItem";

// Registers "CTestItem" with the item factory (once per process).
void RegisterTestItemClass();
// The parameter block as a level file stores it.
std::vector<uint8_t> TestItemData(const TestItemBlock& block);
std::vector<uint8_t> TestItemData(int32_t kind, const std::string& file = "", std::vector<std::string> sounds = {});
// A sprite-world item of the test class made outside any level file.
class CSpwItem;
CSpwItem* MakeTestSpwItem(const std::string& name, const std::string& file);
// What the test items did, in order; tests clear it.
std::vector<std::string>& TestItemEvents();
// Items of the test class alive now.
int32_t LiveTestItems();
