#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CCamera;
class CItem;
class CSceneItem;
class CSoundManagerEx;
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
    // The item of that name that the scene's decor carried over from the
    // scene before, now the caller's; null when the decor carries none.
    virtual CItem* TakeCarriedItem(const std::string&) { return nullptr; }
    // The sound manager of the scene's decor; null when there is none.
    virtual CSoundManagerEx* GetDecorSoundManager() const { return nullptr; }
    // The camera the scene's 3D items are seen through; null when none.
    virtual CCamera* GetFrame() { return nullptr; }
    // The scene's sprite-world items in the scene's order.
    virtual const std::vector<CSpwItem*>& GetSpwItems() const
    {
        static const std::vector<CSpwItem*> none;
        return none;
    }
};
