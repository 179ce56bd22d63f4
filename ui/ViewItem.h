#pragma once
#include "items/Item.h"
#include "items/WarpItem.h"

// A named view of a scene: a camera placement the scene can turn to.
class CViewItem : public CItem {
public:
    CViewItem(std::string name, const ViewTarget& target) : CItem(std::move(name), kView), m_target(target) {}

    static bool RegisterLoader();
    const ViewTarget& GetTarget() const { return m_target; }

private:
    ViewTarget m_target;
};
