#pragma once
#include "core/level/Ambiance.h"
#include "engine3d/Camera.h"
#include "framework/Frame.h"
#include "items/SpwItem.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CItem;
class CLevel;
class CLevelReader;
class CScene;
class CSceneDatabase;
class CSoundManagerEx;

// One location of a level: its scenes by name, and what they share while
// the decor is current: a sound manager, an ambience, the frames and cameras
// of its scene database, the saved animation states of its sprite-world
// items and the 3D items that pass from one scene to the next.
class CDecor {
public:
    // Frame names are compared without regard to case.
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    CDecor() = default;
    virtual ~CDecor();
    CDecor(const CDecor&) = delete;
    CDecor& operator=(const CDecor&) = delete;

    // Reads one decor record of a level file. decor receives the new decor
    // and belongs to the caller whether the read succeeds or not.
    static bool Create(CLevelReader& in, std::string& name, CDecor*& decor, CLevel* level);

    bool SetName(CLevel* level, const std::string& name);
    // False, with a log line, when a scene of that name is filed; the scene
    // then stays the caller's.
    bool AddScene(const std::string& name, CScene* scene);
    // Deactivates the current scene, the named one included, and activates
    // the named one.
    bool SetCurScene(const std::string& name);
    CScene* FindScene(const std::string& name) const;

    void Activate();
    void UnActivate();
    void ReleaseSoundManager();

    // The frames and cameras of the decor's database "db\<short name>.db".
    void LoadFrames();
    void BuildFrames(const CSceneDatabase& database);
    // frame receives the frame of that name, else the identity under the root.
    bool FindFrame(const std::string& name, CFrame& frame) const;
    CCamera* FindCamera(const std::string& name);
    // The frame "warp%03d" of the current scene "Warp_%d"; else the identity.
    CFrame GetWarpFrame() const;

    void Update(int32_t milliseconds);
    // Keeps the decor's sounds going; also called during long loads.
    void UpdateSound();

    // Carried 3D items: handed over by the last deactivated scene.
    CItem* RemoveItemByName(const std::string& name);
    void TakeItems(const std::vector<CItem*>& items);
    void DeleteCarriedItems();

    // Forwarded to the current scene, with a log line without one.
    bool SetView(const std::string& view, bool smooth);
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    void GetCurCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView);
    bool ActiveCurScene();
    bool UnActiveCurScene();

    // Deactivates the decor and deletes its scenes and carried items.
    void Release();

    // The decor ambience, started by the first scene activated after the
    // decor's activation.
    void StartAmbianceOnce();

    const std::string& GetName() const { return m_name; }
    const std::string& GetShortName() const { return m_shortName; }
    CLevel* GetLevel() const { return m_level; }
    CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
    CScene* GetCurScene() const { return m_curSceneValid ? m_curScene->second.get() : nullptr; }
    const std::map<std::string, std::unique_ptr<CScene>>& GetScenes() const { return m_scenes; }
    std::map<std::string, std::string>& GetSceneSoundNames() { return m_sceneSoundNames; }
    std::map<std::string, SavedSpwState>& GetSavedAnimStates() { return m_savedAnimStates; }
    const std::vector<CItem*>& GetCarriedItems() const { return m_carriedItems; }
    const CAmbiance& GetAmbiance() const { return m_ambiance; }
    bool IsAmbianceStarted() const { return m_ambianceStarted; }
    const std::map<std::string, CFrame, NoCaseLess>& GetFrames() const { return m_frames; }
    const std::deque<CCamera>& GetCameras() const { return m_cameras; }

private:
    std::vector<CItem*> m_carriedItems;
    std::map<std::string, std::string> m_sceneSoundNames;
    std::map<std::string, SavedSpwState> m_savedAnimStates;
    CLevel* m_level = nullptr;
    std::map<std::string, std::unique_ptr<CScene>> m_scenes;
    std::map<std::string, std::unique_ptr<CScene>>::iterator m_curScene;
    bool m_curSceneValid = false;
    CSoundManagerEx* m_soundManager = nullptr;
    std::string m_name;
    CAmbiance m_ambiance;
    bool m_ambianceStarted = false;
    std::string m_shortName;
    std::map<std::string, CFrame, NoCaseLess> m_frames;
    std::deque<CCamera> m_cameras;
};
