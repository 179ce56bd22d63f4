#pragma once
// The sample game on a hand-moved clock, taken to the hall seen from its door.
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "tests/e2e/SampleGameChecks.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <cstdint>
#include <string>
#include <utility>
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
    // The hall entered: its view and Hero, each null when missing (both when
    // the hall cannot be reached).
    struct SHall {
        CFixedView3DItem* view = nullptr;
        C3DItem* hero = nullptr;
    };
    SHall EnterHall()
    {
        if (!GoToHall())
            return {};
        return {View(), Hero()};
    }
    // How many pixels around where the camera sees a point show Hero's warm
    // colours over the hall's dark picture.
    int HeroPixels(const C3DVector& world) const
    {
        const C3DVector centre = OnScreen(world);
        return WarmPixelsAround(m_game, centre.x, centre.y, kSampleHallPictureColour);
    }
    // Green over red of Hero's lit pixels around a point.
    double GreenOverRed(const C3DVector& world) const
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        const C3DVector centre = OnScreen(world);
        int64_t red = 0, green = 0;
        for (int dy = -24; dy <= 24; dy += 2)
            for (int dx = -24; dx <= 24; dx += 2) {
                const int x = int(centre.x) + dx, y = int(centre.y) + dy;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const uint32_t c = picture[size_t(y) * size_t(width) + size_t(x)];
                if (((c >> 16) & 0xFF) < 0x40)
                    continue;  // the hall's picture and the shadow
                red += (c >> 16) & 0xFF;
                green += (c >> 8) & 0xFF;
            }
        return red > 0 ? double(green) / double(red) : -1.0;
    }
    // Green over red around a point with the view's projector, then without
    // it (the projector is put back): its colour halves Hero's green.
    std::pair<double, double> GreenOverRedWithAndWithoutProjector(CFixedView3DItem& view, const C3DVector& world)
    {
        RunPasses(2);
        const double projected = GreenOverRed(world);
        CCamera* const projector = view.projectorCamera;
        view.projectorCamera = nullptr;
        RunPasses(2);
        const double plain = GreenOverRed(world);
        view.projectorCamera = projector;
        return {projected, plain};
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
