#pragma once
// The sample game on a hand-moved clock, taken to the hall seen from its door.
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "tests/e2e/SampleGameChecks.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class SampleHallOnAHandClock : public SampleGameOnAHandClock {
protected:
    void RunPasses(int passes)
    {
        RunUntil([] { return false; }, 10 * kMillisecond, passes);
    }
    bool GoTo(const char* decor, const char* scene)
    {
        RunUntil([this] { return !m_core->IsTransitionRunning(); });
        m_core->ChangeScene(decor, scene, "");
        return RunUntil([&] {
            const char* current = m_core->GetCurSceneName();
            return current && std::string(current) == scene && !m_core->IsTransitionRunning();
        });
    }
    bool GoToHall() { return GoTo(kSampleHallView.decor, kSampleHallView.scene); }
    CFixedView3DItem* View() const
    {
        return dynamic_cast<CFixedView3DItem*>(m_core->GetCurScene()->GetBackgroundItem());
    }
    C3DItem* Hero() const { return dynamic_cast<C3DItem*>(m_core->FindItem("Hero")); }
    // How many pixels around where the camera sees a point show Hero's warm
    // colours over the hall's dark picture.
    int HeroPixels(const C3DVector& world) const
    {
        const C3DVector centre = OnScreen(world);
        return WarmPixelsAround(m_game, centre.x, centre.y, kSampleHallPictureColour);
    }
    // The pixel of the screen where the hall's camera sees a point.
    C3DVector OnScreen(const C3DVector& world) const
    {
        const CCamera& camera = *m_core->GetCurScene()->GetFrame();
        const CFrame& eye = camera.Node();
        return camera.ProjectToScreen(eye.WorldRotation().InverseRotate(world - eye.WorldPosition()));
    }
};

}  // namespace e2e
