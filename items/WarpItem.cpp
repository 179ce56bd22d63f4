#include "items/WarpItem.h"

bool CWarpItem::RegisterLoader() { return AddLoader("CWarpItem", nullptr, nullptr, nullptr, 32); }

void CWarpItem::SetCameraScreen(float left, float right, float top, float bottom)
{
    s_cameraScreen = {left, right, top, bottom};
}

void CWarpItem::SetDeadScreen(float left, float right, float top, float bottom)
{
    s_deadScreen = {left, right, top, bottom};
}
