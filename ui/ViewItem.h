#pragma once
#include "items/Item.h"

// A named view of a scene: a camera placement the scene can turn to.
class CViewItem : public CItem {
public:
    static bool RegisterLoader();
};
