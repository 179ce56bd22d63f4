#include "views3d/FixedView3DItem.h"

bool CFixedView3DItem::Create(const std::string& name, const std::string& pictureFile, const std::string& sceneName,
                              float x, float y, float width, float height)
{
    if (!CFixedViewItem::Create(name, pictureFile, x, y, width, height))
        return false;
    m_sceneName = sceneName;
    return true;
}
