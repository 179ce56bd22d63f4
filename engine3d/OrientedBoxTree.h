#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/OrientedBox.h"

// A binary tree of oriented boxes: interior nodes bound their two children,
// leaves hold the 16-bit numbers of what they bound.
struct COrientedBoxNode {
    COrientedBox box;
    std::unique_ptr<COrientedBoxNode> left;
    std::unique_ptr<COrientedBoxNode> right;
    std::vector<uint16_t> items;

    bool IsLeaf() const { return !left && !right; }
};
