#pragma once
#include "items/Item.h"

#include "framework/Frame.h"

// A 3D character of a fixed view.
class C3DItem : public CItem {
public:
    explicit C3DItem(std::string name) : CItem(std::move(name), k3D) {}

    static bool RegisterLoader();
    CFrame& Node() { return m_node; }

private:
    CFrame m_node;
};
