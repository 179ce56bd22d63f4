#pragma once
#include <cstdint>
#include <vector>

class CSceneItem;
class CSpwItem;

// What scene items ask of the scene that owns them. The item factory hands
// it to every creater, and the items keep it as their notify value.
class CItemScene {
public:
    // Scene types of the level file.
    static constexpr int32_t kPanorama = 0;
    static constexpr int32_t k3D = 2;

    virtual ~CItemScene() = default;
    virtual int32_t GetScriptId() const = 0;
    virtual int32_t GetType() const = 0;
    // The panorama or fixed view the scene is seen through; none yet.
    virtual CSceneItem* GetBackgroundItem() const = 0;
    virtual void SetBackgroundItem(CSceneItem* item) = 0;
    // The scene's sprite-world items in the scene's order.
    virtual const std::vector<CSpwItem*>& GetSpwItems() const
    {
        static const std::vector<CSpwItem*> none;
        return none;
    }
};
