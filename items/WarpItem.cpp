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

CCamera& CWarpItem::GetPanoramaCamera()
{
    static CCamera camera;
    return camera;
}

CFrame& CWarpItem::GetTargetNode()
{
    static CFrame node;
    return node;
}

bool CWarpItem::CenterCameraOn(const ViewTarget& target, bool)
{
    GetPanoramaCamera().Node().SetRotation(CFrame::Root(), target.rotation);
    return true;
}
