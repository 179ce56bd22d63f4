#pragma once
#include "items/FixedViewItem.h"

#include <string>

// A fixed view with a 3D decor: what the factory makes of a fixed-view
// record. Until the 3D views are built it is the plain fixed view and keeps
// the name of its 3D scene.
class CFixedView3DItem : public CFixedViewItem {
public:
    bool Create(const std::string& name, const std::string& pictureFile, const std::string& sceneName, float x,
                float y, float width, float height);
    const std::string& GetSceneName() const { return m_sceneName; }

private:
    std::string m_sceneName;
};
