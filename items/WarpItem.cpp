#include "items/WarpItem.h"

bool CWarpItem::RegisterLoader() { return AddLoader("CWarpItem", nullptr, nullptr, nullptr, 32); }

CPanoramaLook& CWarpItem::Look()
{
    static CPanoramaLook look;
    return look;
}

void CWarpItem::SetCameraScreen(float left, float right, float top, float bottom)
{
    Look().SetCameraScreen({left, right, top, bottom});
}

void CWarpItem::SetDeadScreen(float left, float right, float top, float bottom)
{
    Look().SetDeadScreen({left, right, top, bottom});
}

std::array<float, 4> CWarpItem::GetCameraScreen()
{
    const SScreenRect& rect = Look().GetCameraScreen();
    return {rect.left, rect.right, rect.top, rect.bottom};
}

std::array<float, 4> CWarpItem::GetDeadScreen()
{
    const SScreenRect& rect = Look().GetDeadScreen();
    return {rect.left, rect.right, rect.top, rect.bottom};
}

CCamera& CWarpItem::GetPanoramaCamera()
{
    return Look().GetCamera();
}

CFrame& CWarpItem::GetTargetNode()
{
    return Look().GetLookFrame();
}

bool CWarpItem::CenterCameraOn(const ViewTarget& target, bool smooth)
{
    Look().CenterCameraOn(target, smooth);
    return true;
}
