// Scene item records from any bytes: every record read, made into an item
// for a scene, released and freed as a scene would.
#include "core/level/LevelReader.h"
#include "core/level/SceneItemRecord.h"
#include "items/FixedViewItem.h"
#include "items/ItemScene.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "ui/ViewItem.h"
#include "views3d/3DItem.h"

#include <memory>

namespace {

// Stands in for a real scene: it reports script id -1 and the panorama type, and holds the
// background item by a plain pointer that it neither owns nor frees.
class CFuzzScene : public CItemScene {
public:
    int32_t GetScriptId() const override { return -1; }
    int32_t GetType() const override { return kPanorama; }
    CSceneItem* GetBackgroundItem() const override { return m_background; }
    void SetBackgroundItem(CSceneItem* item) override { m_background = item; }

private:
    CSceneItem* m_background = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = CFixedViewItem::RegisterLoader() && CZoneItem::RegisterLoader() &&
                                   CViewItem::RegisterLoader() && C3DItem::RegisterLoader();
    (void)registered;
    CWarpItem warp("Warp");
    CFuzzScene scene;
    // The warp is declared before the scene, so it is destroyed after it and the scene's pointer
    // stays good to the end.
    scene.SetBackgroundItem(&warp);
    CLevelReader in(std::span<const uint8_t>(data, size));
    while (!in.HasEnded() && !in.IsRefused() && in.Position() < size) {
        SceneItemRecord record;
        if (CItem::Create(in, record) && record.creater) {
            // The item is freed at the end of this block, while the record block it was made from
            // still exists.
            std::unique_ptr<CItem> item(record.creater(record.block.get(), &scene));
            if (item) {
                item->Update(0);
                item->Release();
            }
            // An item may have made itself the background, and it is gone by now, so the pointer
            // must leave it before the scene is used again.
            scene.SetBackgroundItem(&warp);
        }
        CItem::Destroyer(record.className, record.block, &scene);
    }
    return 0;
}
