#pragma once
#include "items/SceneItem.h"
#include "ui/JpegItem.h"

#include <string>

class CCamera;

// The background of a fixed-view scene: one picture filling the screen. The
// factory makes the fixed view with a 3D decor that derives from it.
class CFixedViewItem : public CSceneItem {
public:
    CFixedViewItem() : CSceneItem(kFixedView) {}
    explicit CFixedViewItem(std::string name) : CSceneItem(std::move(name), kFixedView) {}

    static bool RegisterLoader();
    // The folders and base name of a picture file, without drive or extension.
    static std::string BackgroundPathOf(const std::string& pictureFile);

    void Release() override {}
    void OnPaint() override;
    // Asks for the neutral cursor on every update, without taking the
    // cursor from the zones of the same frame.
    void Update(int32_t time) override;
    bool IsInside(float, float) const override { return false; }
    void Invalidate() override {}
    void Refresh() override;
    // A picture that cannot be read still makes the view.
    bool Create(const std::string& name, const std::string& pictureFile, float x, float y, float width,
                        float height);

    // The camera of that name in the view's 3D scene; none without one.
    virtual CCamera* FindSceneCamera(const std::string& name)
    {
        (void)name;
        return nullptr;
    }

    const std::string& GetBackgroundPath() const { return m_backgroundPath; }
    const CJpegItem& GetBackground() const { return m_background; }

protected:
    // A derived view keeps another path here (the 3D view its model file).
    void SetBackgroundPath(const std::string& path) { m_backgroundPath = path; }

private:
    std::string m_backgroundPath;
    CJpegItem m_background;
};
