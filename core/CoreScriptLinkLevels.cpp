// What the script functions ask of the current level, decor and scene.
#include "core/Core.h"
#include "core/CoreScriptLink.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"

const char* CCoreScriptLink::GetCurLevelName() { return m_core.GetCurLevelName(); }

const char* CCoreScriptLink::GetCurLevelFileName() { return m_core.GetCurLevelFileName(); }

const char* CCoreScriptLink::GetCurDecorName() { return m_core.GetCurDecorName(); }

const char* CCoreScriptLink::GetCurSceneName() { return m_core.GetCurSceneName(); }

const char* CCoreScriptLink::GetCurDecorShortCut() { return m_core.GetCurDecorShortCut(); }

bool CCoreScriptLink::SetCameraView(const char* view, bool smooth) { return m_core.SetCameraView(view, smooth); }

int32_t CCoreScriptLink::GetCurSceneType()
{
    const CScene* scene = m_core.GetCurScene();
    // The -1 stands for the lack of a scene, not for a scene type.
    return scene ? scene->GetType() : -1;
}

// Through the decor, as the level forwards it: the scene stays current, inactive.
void CCoreScriptLink::DeactivateCurScene()
{
    // Without a current decor the call has no effect and reports nothing.
    if (CDecor* decor = m_core.GetCurDecor())
        decor->UnActiveCurScene();
}

bool CCoreScriptLink::IsViewSettled()
{
    CScene* scene = m_core.GetCurScene();
    // With no scene there is no camera movement to wait for, so the answer is true.
    return !scene || scene->IsViewSettled();
}

void CCoreScriptLink::GetViewRotation(CQuaternion& rotation)
{
    // With no scene the caller's rotation keeps the value it came in with.
    if (CScene* scene = m_core.GetCurScene())
        scene->GetCameraRotation(rotation);
}

void CCoreScriptLink::GetViewPosition(C3DVector& position)
{
    if (CScene* scene = m_core.GetCurScene())
        scene->GetCameraPosition(position);
}

float CCoreScriptLink::GetViewFOV()
{
    CScene* scene = m_core.GetCurScene();
    // 0.0f marks the lack of a scene. It is no usable angle, so test HasCurScene before
    // calculating with it.
    return scene ? scene->GetCameraFocale() : 0.0f;
}
