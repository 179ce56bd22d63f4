#pragma once
#include "items/Item.h"

// A 3D character of a fixed view.
class C3DItem : public CItem {
public:
    static bool RegisterLoader();
};
