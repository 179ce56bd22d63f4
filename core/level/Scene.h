#pragma once
#include "core/ScriptOwner.h"
#include "core/level/Ambiance.h"
#include "core/level/SceneItemRecord.h"
#include "items/ItemHolder.h"
#include "items/ItemScene.h"
#include "items/SceneItem.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C3DItem;
class CCamera;
class CDecor;
class CLevelReader;
class CSpwItem;
struct ItemSound3DParams;
class CViewItem;
class CWarpItem;

// One viewpoint of a decor: a panorama, a 3D view or another kind of view,
// with its own script, its ambience and its items. The item records are
// read with the level file; the items exist only while the scene is active.
class CScene : public CScriptOwner, public CItemScene {
public:
    // Scene types of the level file; every type but these two behaves as 1,
    // and only 1 itself has no ambience block.
    static constexpr int32_t kPanorama = 0;
    static constexpr int32_t kNoAmbiance = 1;
    static constexpr int32_t k3D = 2;

    CScene() = default;
    ~CScene() override;

    // Reads one scene record of a level file. scene receives the new scene
    // and belongs to the caller whether the read succeeds or not.
    static bool Load(CLevelReader& in, std::string& name, CScene*& scene, CDecor* decor);

    // ---- Script owner slots ----------------------------------------------
    using CScriptOwner::Create;
    void ReleaseScript() override { Release(); }
    void Update(int32_t milliseconds) override;
    void Draw() override;
    void RestoreSurfaces() override { Refresh(); }
    void OnReload() override {}
    bool PlayAnimSpriteNoTimeReset(const char* item, const char* animation, int32_t frame) override;
    bool PlayAnimSprite(const char* item, const char* animation, int32_t frame) override;
    int32_t StopAnimSprite(const char* item) override;
    bool PauseAnimSprite(const char* item, bool pause) override;

    // ---- The scene's own slots --------------------------------------------
    virtual bool Create(CDecor* decor, const char* name, const char* scriptFile, float volume);
    virtual void Activate();
    virtual bool UnActivate();
    virtual bool SetView(const char* view, bool smooth);
    virtual CFrame& GetCameraFrame();
    virtual bool IsViewSettled();
    virtual void SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    virtual void GetCameraPosition(C3DVector& position);
    virtual float GetCameraFocale();
    virtual void GetCameraRotation(CQuaternion& rotation);
    virtual void GetCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView);

    // ---- Items ------------------------------------------------------------
    bool AddItem(SceneItemRecord* record);
    // A global item cloned into the scene's sprite-world items; it leaves
    // them when it is deleted.
    bool AddSpwItem(CItem* item);
    bool CreateItems();
    bool ReleaseItems(bool keep3DItems);
    // Deletes the script, the items and the records.
    void Release();
    void Refresh();
    // Creates the items again when the ignored items changed.
    void RefreshItems();
    CItem* FindItem(const std::string& name) const;
    // The 3D place of the sound set of an animation of the first sprite item
    // whose whole state key is key; null when no item or animation matches.
    const ItemSound3DParams* FindItemSound(const std::string& key, const std::string& animation) const;
    SceneItemRecord* FindItemRecord(const std::string& name) const;
    SceneItemRecord* FindRecordOfItem(const CItem* item) const;
    // Sprite-world items by state key: the whole key, or its first part only.
    C3DVector GetSpwPosition(const std::string& key, bool wholeKey) const;
    CFrame GetSpwFrame(const std::string& key, bool wholeKey) const;
    void SetSpwFrame(const std::string& key, bool wholeKey, const CFrame& frame);
    // A sound the scene's items use; the items' sound sets enter them.
    void AddSoundName(const std::string& name) { m_soundNames[name] = name; }

    // ---- Clock, sound and camera ------------------------------------------
    void SetPause(bool paused) { m_paused = paused; }
    bool Step(int32_t milliseconds);
    void UpdateSound();
    // The scene's 3D camera, looked up once per activation.
    CCamera* GetFrame() override;
    // The next GetFrame looks the camera up again.
    void ClearCameraCache() { m_cameraCached = false; }

    // ---- What the scene's items ask of it ---------------------------------
    int32_t GetScriptId() const override { return CScriptOwner::GetScriptId(); }
    int32_t GetType() const override { return m_type; }
    CSceneItem* GetBackgroundItem() const override { return m_background; }
    // A new view item may bring the scene's camera.
    void SetBackgroundItem(CSceneItem* item) override
    {
        m_background = item;
        m_cameraCached = false;
    }

    CItem* TakeCarriedItem(const std::string& name) override;
    CSoundManagerEx* GetDecorSoundManager() const override;
    CDecor* GetDecor() const { return m_decor; }
    CItem* GetBackground() const { return m_background; }
    bool IsActive() const { return m_active; }
    // Whether the scene's panorama or fixed view could not be made: the
    // scene then shows nothing and its zones were refused with it.
    bool HasLostBackground() const;
    const std::vector<std::unique_ptr<SceneItemRecord>>& GetRecords() const { return m_records; }
    const std::vector<CSpwItem*>& GetSpwItems() const override { return m_spwItems; }
    const std::vector<CItem*>& GetOtherItems() const { return m_otherItems; }
    const std::map<std::string, CViewItem*>& GetViews() const { return m_views; }
    const std::vector<C3DItem*>& Get3DItems() const { return m_3DItems; }
    const std::map<std::string, std::string>& GetSoundNames() const { return m_soundNames; }
    const CAmbiance& GetAmbiance() const { return m_ambiance; }

    // The frame the camera operations answer when a scene has no camera.
    static CFrame& DefaultFrame();

private:
    enum class Variant { kBase, kPanorama, k3D };

    void FileItem(SceneItemRecord& record);
    void UnfileItem(const CItem* item);
    void ReconcileSounds();
    void KeepAnimStates();
    CSpwItem* FindSpwItem(const char* name) const;
    std::vector<CSpwItem*> FindSpwItemsByKey(const std::string& key, bool wholeKey) const;
    CWarpItem* GetWarp() const;
    void SortSpwItems(const CFrame& reference);
    void ResetFocus();
    void UpdateItems(int32_t milliseconds);
    // A deleted item leaves the sprite-world items.
    void LetGoOf(const CItem* item);
    void DrawPanorama();
    void Draw3D();

    std::vector<std::unique_ptr<SceneItemRecord>> m_records;
    std::vector<CSpwItem*> m_spwItems;
    std::vector<CItem*> m_otherItems;
    std::map<std::string, CViewItem*> m_views;
    std::vector<C3DItem*> m_3DItems;
    std::map<std::string, std::string> m_soundNames;
    int32_t m_type = 0;
    Variant m_variant = Variant::kBase;
    CDecor* m_decor = nullptr;
    CSceneItem* m_background = nullptr;
    CCamera* m_camera = nullptr;
    bool m_cameraCached = false;
    int32_t m_lastScriptUpdate = -1;
    bool m_active = false;
    CAmbiance m_ambiance;
    // The scene clock.
    bool m_wasPaused = false;
    bool m_paused = false;
    bool m_step = false;
    int32_t m_pauseTime = 0;
    int32_t m_pausedTotal = 0;
    CItemHolder m_spwItemHolder{[this](const CItem* item) { LetGoOf(item); }};
};
