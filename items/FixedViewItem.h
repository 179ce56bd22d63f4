#pragma once
#include "items/Item.h"

// A fixed view: a background picture with a 3D scene. The class is filled
// in with the fixed views; the factory entry is registered at start-up.
class CFixedViewItem : public CItem {
public:
    static bool RegisterLoader();
};
