/*
 * Reads a decor from a level file and runs it: it files the scenes, keeps one of them current and
 * forwards view, camera and update calls to it. Activate makes the sound manager, SetCurScene then
 * picks a scene, Update drives that scene and the sounds, and UnActivate takes it all down in
 * reverse. The current scene is a map iterator that counts only while m_curSceneValid is set.
 * Frames and cameras come from a separate database once the short name is known.
 */
#include "core/level/Decor.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/LevelReader.h"
#include "core/level/Scene.h"
#include "engine3d/SceneDatabase.h"
#include "framework/Log.h"
#include "items/Item.h"
#include "sound/SoundManagerEx.h"
#include "views3d/3DSceneManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

namespace {

// The smallest scene record: type, two empty strings, volume and no items.
constexpr uint32_t kMinSceneSize = 20;
// 76 degrees, the field of view the decor's cameras start from.
constexpr float kCameraFieldOfView = 3.14159265358979f * 0.42222222f;
// Both distances are put on each camera after its database record has been applied, so they hold
// whatever the record says.
constexpr float kCameraNear = 50.0f;
constexpr float kCameraFar = 50000.0f;

}  // namespace

// Two names that differ only in case are one key: with "Warp001" filed, "WARP001" finds it. The
// casts matter because toupper is undefined for negative char values.
bool CDecor::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

CDecor::~CDecor() { Release(); }

bool CDecor::Create(CLevelReader& in, std::string& name, CDecor*& decor, CLevel* level)
{
    // The caller's pointer is set before anything is read, so a failed read still hands back the
    // partly filled decor for the caller to delete.
    decor = new (std::nothrow) CDecor;
    if (!decor) {
        LogMessage("Erreur( CDecor \\ Create ) : Erreur allocation objet decor impossible !\n");
        return false;
    }
    if (!in.ReadString(name))
        return false;
    decor->SetName(level, name);
    uint32_t count = 0;
    if (!in.ReadCount(kMinSceneSize, "CDecor \\ Create", count))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        std::string sceneName;
        CScene* scene = nullptr;
        if (!CScene::Load(in, sceneName, scene, decor)) {
            delete scene;
            LogMessage("Erreur( CDecor \\ Create ) : Erreur lecture scene !\n");
            return false;
        }
        // The decor owns the scene only once AddScene succeeds; until then each failure path here
        // deletes it.
        if (!decor->AddScene(sceneName, scene)) {
            delete scene;
            LogMessage("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n");
            return false;
        }
    }
    if (!decor->m_ambiance.Read(in) || !in.ReadString(decor->m_shortName))
        return false;
    // Has to follow the reading of the short name, which selects the database. A failed load is
    // only logged and the decor still counts as read.
    decor->LoadFrames();
    return true;
}

bool CDecor::SetName(CLevel* level, const std::string& name)
{
    m_level = level;
    m_name = name;
    return true;
}

bool CDecor::AddScene(const std::string& name, CScene* scene)
{
    // Tested before emplace, because a refused emplace could already have wrapped the scene in a
    // unique_ptr and deleted it, and the caller would then delete it again.
    if (m_scenes.contains(name)) {
        LogMessage("Erreur( CDecor \\ AddScene ) : Erreur scene %s existant !", name.c_str());
        return false;
    }
    m_scenes.emplace(name, scene);
    return true;
}

CScene* CDecor::FindScene(const std::string& name) const
{
    // Compares the name each scene reports, not the key it was filed under, hence the walk through
    // the whole map.
    for (const auto& [key, scene] : m_scenes)
        if (scene->GetName() == name)
            return scene.get();
    return nullptr;
}

bool CDecor::SetCurScene(const std::string& name)
{
    auto found = std::find_if(m_scenes.begin(), m_scenes.end(),
                              [&name](const auto& entry) { return entry.second->GetName() == name; });
    if (found == m_scenes.end()) {
        LogMessage("Erreur( CDecor \\ SetCurScene ) : Erreur scene %s inexistant !", name.c_str());
        return false;
    }
    // The old scene stops before the new one starts, and an unknown name has already returned,
    // leaving the current scene untouched.
    if (m_curSceneValid)
        m_curScene->second->UnActivate();
    // Set before Activate, so that GetCurScene already gives the new scene while it activates.
    m_curScene = found;
    m_curSceneValid = true;
    m_curScene->second->Activate();
    return true;
}

void CDecor::Activate()
{
    ReleaseSoundManager();
    m_soundManager = new (std::nothrow) CSoundManagerEx;
    if (!m_soundManager) {
        LogMessage("Erreur( CDecor \\ Activate ) : Erreur allocation gestinaire de son !\n");
        return;
    }
    GetCore()->RegisterSoundManager(m_soundManager);
    // The page gets the address of the member, not the manager itself, and ReleaseSoundManager
    // passes the same address to withdraw it.
    if (CInterface* page = GetCore()->GetInterface())
        page->SetDecorSoundManager(&m_soundManager);
    // The new manager holds no ambience yet, so the next StartAmbianceOnce has to start it again.
    m_ambianceStarted = false;
}

void CDecor::UnActivate()
{
    // The scene and the ambience are stopped while the sound manager still exists; it is deleted
    // last. The flags and the null test make a second call harmless, as when Release follows a
    // deactivation.
    if (m_curSceneValid) {
        m_curScene->second->UnActivate();
        m_curSceneValid = false;
    }
    if (m_ambianceStarted) {
        m_ambiance.Stop(m_soundManager);
        m_ambianceStarted = false;
    }
    if (m_soundManager)
        for (const auto& [name, same] : m_sceneSoundNames)
            m_soundManager->DestroySound(name);
    ReleaseSoundManager();
}

void CDecor::ReleaseSoundManager()
{
    if (!m_soundManager)
        return;
    // The page and the core let go of the manager before it is deleted, so neither keeps a pointer
    // to freed memory.
    if (CInterface* page = GetCore()->GetInterface())
        page->ClearDecorSoundManager(&m_soundManager);
    GetCore()->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
}

void CDecor::StartAmbianceOnce()
{
    if (m_ambianceStarted)
        return;
    m_ambiance.Start(m_soundManager);
    m_ambianceStarted = true;
}

void CDecor::LoadFrames()
{
    m_frames.clear();
    m_cameras.clear();
    CSceneDatabase database;
    const C3DSceneManager* manager = GetCore()->Get3DSceneManager();
    if (!manager || !manager->LoadDatabase(m_shortName, database)) {
        LogMessage("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n");
        return;
    }
    BuildFrames(database);
}

void CDecor::BuildFrames(const CSceneDatabase& database)
{
    m_frames.clear();
    m_cameras.clear();
    for (const auto& [key, node] : database.hierarchy) {
        // A name filed again takes the new transform.
        m_frames.erase(node.name);
        // Each frame is placed directly under the root. The erase is needed because emplace would
        // keep the older entry: "Door" followed by "DOOR" leaves one frame, with the second
        // transform.
        m_frames.emplace(std::piecewise_construct, std::forward_as_tuple(node.name),
                         std::forward_as_tuple(CFrame::Root(), node.position, node.rotation, node.scale));
    }
    const CCore* core = GetCore();
    const int32_t width = core->GetScreenWidth();
    const int32_t height = core->GetScreenHeight();
    CCamera camera;
    for (const auto& [key, record] : database.cameras) {
        // One camera object serves all records, so the viewport and projection are set afresh each
        // round. A 640 by 480 screen gives the origin 320, 240 and a rectangle ending at 639, 479.
        camera.SetViewportOrigin(float(width) * 0.5f, float(height) * 0.5f);
        camera.SetViewportRect(CViewport(0, 0, width - 1, height - 1));
        camera.SetProjection(kCameraFieldOfView, width, height, width, height);
        CCamera::FromDbCamera(record, camera);
        camera.SetNear(kCameraNear);
        camera.SetFar(kCameraFar);
        m_cameras.push_back(camera);
    }
}

bool CDecor::FindFrame(const std::string& name, CFrame& frame) const
{
    const auto found = m_frames.find(name);
    if (found == m_frames.end()) {
        frame = CFrame();
        return false;
    }
    frame = found->second;
    return true;
}

// The pointer leads into m_cameras and is good only until LoadFrames or BuildFrames clears it.
// Unlike frame names, camera names must match in case.
CCamera* CDecor::FindCamera(const std::string& name)
{
    const auto found = std::find_if(m_cameras.begin(), m_cameras.end(),
                                    [&name](const CCamera& camera) { return camera.Name() == name; });
    return found == m_cameras.end() ? nullptr : &*found;
}

// "Warp_%d" read as sscanf reads it: the digits after the prefix, with a sign.
CFrame CDecor::GetWarpFrame() const
{
    CFrame frame;
    const char* sceneName = GetCore()->GetCurSceneName();
    int number = 0;
    // Text after the digits is ignored, so "Warp_12b" gives 12. No scene name, another prefix or
    // no number returns the default frame.
    if (!sceneName || std::sscanf(sceneName, "Warp_%d", &number) != 1)
        return frame;
    char warpName[32];
    // Padded to three digits: "Warp_7" looks up "warp007", while 1234 keeps all four.
    std::snprintf(warpName, sizeof warpName, "warp%03d", number);
    FindFrame(warpName, frame);
    return frame;
}

void CDecor::Update(int32_t milliseconds)
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    if (scene->IsActive())
        scene->Update(milliseconds);
    UpdateSound();
}

void CDecor::UpdateSound()
{
    if (!m_soundManager)
        return;
    // Sounds run on the core's play time, not on the milliseconds given to Update, so ambience
    // delays are measured on that clock.
    const int32_t now = GetCore()->GetPlayTimeMilliseconds();
    m_soundManager->Update(now);
    m_ambiance.Update(m_soundManager, now);
}

CItem* CDecor::RemoveItemByName(const std::string& name)
{
    for (CItem*& slot : m_carriedItems) {
        if (slot && slot->GetName() == name) {
            CItem* item = slot;
            // The item now belongs to the caller. The slot stays in the list as null, so code
            // walking the carried items must expect null entries.
            slot = nullptr;
            return item;
        }
    }
    return nullptr;
}

void CDecor::TakeItems(const std::vector<CItem*>& items)
{
    // An empty list changes nothing, so items already carried survive a scene that hands over
    // none.
    if (!items.empty() && &items != &m_carriedItems)
        m_carriedItems = items;
}

void CDecor::DeleteCarriedItems()
{
    for (CItem*& slot : m_carriedItems) {
        delete slot;
        slot = nullptr;
    }
}

bool CDecor::SetView(const std::string& view, bool smooth)
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ SetView ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    return scene->SetView(view.c_str(), smooth);
}

void CDecor::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ SetCurCamera ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    scene->SetCamera(rotation, position, fieldOfView);
}

// Without a current scene the three outputs keep the values the caller gave them.
void CDecor::GetCurCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView)
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ GetCurCamera ) : Erreur iterateur de scene invalide !\n");
        return;
    }
    scene->GetCamera(rotation, position, fieldOfView);
}

bool CDecor::ActiveCurScene()
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    scene->Activate();
    return true;
}

// The scene stays the current one, so ActiveCurScene can start it again without a new SetCurScene.
bool CDecor::UnActiveCurScene()
{
    CScene* scene = GetCurScene();
    if (!scene) {
        LogMessage("Erreur( CDecor \\ UnActiveCurScene ) : Erreur iterateur de scene invalide !\n");
        return false;
    }
    scene->UnActivate();
    return true;
}

void CDecor::Release()
{
    // Comes first because deactivating the scene can still hand over items, which the next line
    // then deletes.
    UnActivate();
    DeleteCarriedItems();
    // Clearing the map invalidates the m_curScene iterator, so the flag has to be down.
    m_curSceneValid = false;
    m_scenes.clear();
}
