// The deferred command queue, levels, screens and movies. Until the queue and
// the levels are built, requests are kept and no level is ever loaded.
#include "core/Core.h"

#include "core/ScriptOwner.h"

bool CCore::LoadLevel(const char*) { return true; }

void CCore::SetStateLevel(const char*, const char*, const char*, const char*) {}

void CCore::ChangeScene(const char* decor, const char* scene, const char* view)
{
    m_sceneChangeRequested = true;
    m_requestedDecor = decor ? decor : "";
    m_requestedScene = scene ? scene : "";
    m_requestedView = view ? view : "";
}

void CCore::StartZoneTransition(const char* decor, const char* scene, const char* view, const char* video,
                                const char* firstView)
{
    m_zoneTransitionPending = true;
    m_zoneTransitionDecor = decor ? decor : "";
    m_zoneTransitionScene = scene ? scene : "";
    m_zoneTransitionView = view ? view : "";
    m_zoneTransitionVideo = video ? video : "";
    m_zoneTransitionFirstView = firstView ? firstView : "";
}

void CCore::OpenScreen(CScriptOwner*) {}

void CCore::CloseScreen() {}

void CCore::ActivateScreen() {}

void CCore::DoCloseScreen()
{
    if (!m_currentScreen)
        return;
    m_currentScreen->ReleaseScript();
    m_currentScreen = nullptr;
}

void CCore::RequestResetDisplay() {}

void CCore::ResetDisplay() {}

void CCore::DestroyLevel(const char*) {}

void CCore::DestroyAllLevels() {}

void CCore::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov)
{
    m_cameraRequested = true;
    m_requestedRotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    m_requestedPosition = {position.x, position.y, position.z};
    m_requestedFov = fov;
}
