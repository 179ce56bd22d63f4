#pragma once
#include "items/Item.h"
#include "items/PanoramaLook.h"

#include <cstdint>
#include <string>

// A named view of a panorama scene: a camera placement the scene can turn
// to. It draws nothing and reacts to nothing; its name is the view's name
// from its parameter block.
class CViewItem : public CItem {
public:
    // The longest view name a record may give (the engine's read buffer
    // less the room the name needs in it).
    static constexpr int32_t kNameLimit = 65503;

    CViewItem() : CItem(kView) {}
    CViewItem(std::string name, const ViewTarget& target) : CItem(std::move(name), kView), m_target(target) {}

    static bool RegisterLoader();
    bool Create(const std::string& name, const ViewTarget& target);
    void Release() override {}
    const ViewTarget& GetTarget() const { return m_target; }

private:
    ViewTarget m_target;
};
