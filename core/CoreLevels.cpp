// The loaded levels, the current level, decor and scene, and what the
// deferred level commands do.
#include "core/Core.h"

#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Clock.h"
#include "framework/Log.h"

// A name that is not loaded gives null and, unlike m_levels[name], adds no empty entry to the map.
CLevel* CCore::FindLevel(const std::string& name) const
{
    const auto found = m_levels.find(name);
    return found == m_levels.end() ? nullptr : found->second;
}

// With no current level there is no decor either, so GetCurScene and FindSceneItem build on this
// and need no level check of their own.
CDecor* CCore::GetCurDecor() const { return m_currentLevel ? m_currentLevel->GetCurDecor() : nullptr; }

CScene* CCore::GetCurScene() const
{
    const CDecor* decor = GetCurDecor();
    return decor ? decor->GetCurScene() : nullptr;
}

CItem* CCore::FindSceneItem(const char* name) const
{
    const CScene* scene = GetCurScene();
    return scene && name ? scene->FindItem(name) : nullptr;
}

// A level is deactivated before it is deleted, and forgotten wherever the
// core still points at it.
void CCore::DestroyLevels()
{
    const auto destroy = [this](CLevel* level) {
        if (level == m_currentLevel)
            m_currentLevel = nullptr;
        if (level == m_pendingDeactivation)
            m_pendingDeactivation = nullptr;
        level->DeactivateCurDecor();
        delete level;
    };
    // An empty m_levelToDestroy selects the whole map, a name selects one level, and a name that
    // is not loaded deletes nothing. The field is not reset here, so callers set or clear it
    // before the call.
    if (m_levelToDestroy.empty()) {
        for (const auto& [name, level] : m_levels)
            destroy(level);
        m_levels.clear();
        m_currentLevel = nullptr;
    } else if (const auto found = m_levels.find(m_levelToDestroy); found != m_levels.end()) {
        // The entry is erased last, because found is no longer valid afterwards.
        destroy(found->second);
        m_levels.erase(found);
    }
    m_destroyingLevels = false;
}

bool CCore::RunLoadLevel(const char* file)
{
    std::string name;
    CLevel* level = nullptr;
    if (!CLevel::Load(file, name, level)) {
        // Deleting null does nothing, so this covers a failed load with or without a level behind
        // it.
        delete level;
        LogMessage("Erreur( CCore \\ LoadLevel ) : Erreur lecture level %s. !", file ? file : "");
        return false;
    }
    // The name comes out of the load, so a clash is known only now. If A is loaded twice, the old
    // A is deleted and the new one takes its place; a failed read returns earlier and leaves the
    // old A alone. If the old A was current, no level is current until the next SetCurLevel.
    if (m_levels.contains(name)) {
        m_levelToDestroy = name;
        DestroyLevels();
    }
    m_levels[name] = level;
    return true;
}

bool CCore::RunSetStateLevel(const char* level, const char* decor, const char* scene, const char* view)
{
    if (!SetCurLevel(level)) {
        // The flag is raised only when no level is current, and a later failure does not lower it.
        m_placeLost = m_placeLost || !m_currentLevel;
        return false;
    }
    // Both getters already look at the level just selected. The decor and scene asked for are only
    // noted below, not entered here.
    const CDecor* current = GetCurDecor();
    const CScene* currentScene = GetCurScene();
    m_sceneChangeRequested = true;
    m_lastDecorName = current ? current->GetName() : "";
    m_lastDecorShortName = current ? current->GetShortName() : "";
    m_lastSceneName = currentScene ? currentScene->GetName() : "";
    m_requestedDecor = decor ? decor : "";
    m_requestedScene = scene ? scene : "";
    m_requestedView = view ? view : "";
    return true;
}

void CCore::RunDestroyLevel(const char* name)
{
    if (!name || !m_levels.contains(name)) {
        LogMessage("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !\n");
        return;
    }
    m_levelToDestroy = name;
    m_destroyingLevels = true;
    if (m_currentLevel)
        DestroyLevels();
    m_destroyingLevels = false;
}

void CCore::RunDestroyAllLevels()
{
    m_levelToDestroy.clear();
    m_destroyingLevels = true;
    if (m_currentLevel)
        DestroyLevels();
    m_destroyingLevels = false;
}

// A level still waiting for its deactivation is deactivated now, so no
// decor is left active behind a second change of level in one frame.
bool CCore::SetCurLevel(const char* name)
{
    CLevel* level = name ? FindLevel(name) : nullptr;
    if (!level) {
        LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur Level %s introuvable !", name ? name : "");
        return false;
    }
    // Going from A to B to C in one frame, the first call leaves A pending; the second deactivates
    // A and leaves B pending. If the pending level is also the current one, it simply stays
    // pending. An unknown name has returned before this and changes neither pointer.
    if (m_pendingDeactivation && m_pendingDeactivation != m_currentLevel)
        m_pendingDeactivation->DeactivateCurDecor();
    m_pendingDeactivation = m_currentLevel;
    m_currentLevel = level;
    return true;
}

bool CCore::SetCurDecor(const char* name)
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
        return false;
    }
    return m_currentLevel->SetCurDecor(name ? name : "");
}

bool CCore::SetCurScene(const char* name)
{
    return m_currentLevel && m_currentLevel->SetCurScene(name ? name : "");
}

// A view change that does not move smoothly starts transition 20 first.
bool CCore::SetCameraView(const char* view, bool smooth)
{
    if (!smooth)
        StartTransition(20);
    return m_currentLevel && m_currentLevel->SetView(view ? view : "", smooth);
}

const char* CCore::GetCurLevelName() const
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
        return nullptr;
    }
    // The pointer must not be kept past the destruction of the level.
    return m_currentLevel->GetName().c_str();
}

const char* CCore::GetCurLevelFileName() const
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !\n");
        return nullptr;
    }
    return m_currentLevel->GetFileName().c_str();
}

const char* CCore::GetCurDecorName() const
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
        return nullptr;
    }
    // A missing level is logged, but a level without a current decor gives null silently.
    const CDecor* decor = GetCurDecor();
    return decor ? decor->GetName().c_str() : nullptr;
}

const char* CCore::GetCurDecorShortCut() const
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
        return nullptr;
    }
    const CDecor* decor = GetCurDecor();
    return decor ? decor->GetShortName().c_str() : nullptr;
}

const char* CCore::GetCurSceneName() const
{
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !\n");
        return nullptr;
    }
    const CScene* scene = GetCurScene();
    return scene ? scene->GetName().c_str() : nullptr;
}

int32_t CCore::GetPlayTimeMilliseconds() const
{
    // The clock counts in seconds: started at 10.0, read at 12.5 and with an offset of 60, the
    // result is 62500. An int32_t holds about 24 days of milliseconds.
    return int32_t((CClock::GetTime() - m_playClock.start + m_playClock.offset) * 1000.0);
}
