#pragma once
#include "items/Item.h"

#include <cstdint>
#include <memory>
#include <string>

// One item of a scene as its level file describes it. The record owns its
// parameter block (freed through the class's destroyer) and, while the
// scene is active, the item made from it.
struct SceneItemRecord {
    std::string itemName;
    ItemCreater creater = nullptr;
    std::unique_ptr<ItemBlock> block;
    int32_t dataSize = 0;
    std::string className;
    CItem* item = nullptr;
};
