#pragma once
#include "items/Item.h"

#include <string>

class CCamera;

// A fixed view: a background picture with a 3D scene. The class is filled
// in with the fixed views; the factory entry is registered at start-up.
class CFixedViewItem : public CItem {
public:
    explicit CFixedViewItem(std::string name) : CItem(std::move(name), kFixedView) {}

    static bool RegisterLoader();
    // The camera of that name in the view's 3D scene; none without one.
    virtual CCamera* FindSceneCamera(const std::string& name) { (void)name; return nullptr; }
};
