// The script functions of the panorama camera and its effects. Their settings
// are the panorama module's and outlive scenes.
#include "script/ScriptFunction.h"

#include "framework/Frame.h"
#include "framework/Log.h"
#include "items/WarpItem.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"

#include <numbers>

namespace {

// Passes camera settings and effects from scripts to the one shared look object that CWarpItem
// provides. The setters write to it directly without asking for a scene, so they can be called
// before one is loaded. Locking and centring the camera are the exceptions: they first need a
// current scene and a panorama.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// Returns a reference to shared state, so a change made by one script holds for the others until
// something sets it again.
CPanoramaLook& Look()
{
    return CWarpItem::Look();
}

// Turns the panorama towards the named 3D item: 0, or -1 when there is no
// current scene, no such item or no panorama to turn.
int32_t CenterOn(const char* item, bool smooth)
{
    CScriptCore* core = Core();
    if (!core || !core->HasCurScene() || !item)
        return -1;
    // Filled in by FindItemFrame, and read only after that call has succeeded.
    CFrame target;
    if (!core->FindItemFrame(item, target))
        return -1;
    const C3DVector camera = Look().GetCamera().Node().WorldPosition();
    ViewTarget view;
    // The direction is target minus camera: a camera at (1, 0, 0) and an item at (1, 0, 5) give
    // (0, 0, 5). The up vector points along negative y.
    view.rotation = CQuaternion::LookAt(target.WorldPosition() - camera, C3DVector(0, -1, 0));
    // The camera keeps its place, so centring changes only rotation and field of view.
    view.position = camera;
    // 76 degrees in radians, about 1.326. Centring thus also sets the field of view, whatever
    // SetFocale chose before.
    view.fieldOfView = std::numbers::pi_v<float> * 76.0f * (1.0f / 180.0f);
    if (!core->HasCurScene()) {
        LogMessage("Bad scene ptr : setcameraon");
        return 0;
    }
    if (!core->HasPanorama())
        return -1;
    CWarpItem::CenterCameraOn(view, smooth);
    return 0;
}

}  // namespace

void CScriptFunction::SetPosPlayer(float x, float y)
{
    Look().SetViewCentre(x, y);
}

void CScriptFunction::SetSpeed(float speed)
{
    Look().SetSpeed(speed);
}

// Ignored without a scene or a panorama, and the script gets no sign of it. Any non-zero flag
// locks.
void CScriptFunction::LockCamera(int32_t flag)
{
    CScriptCore* core = Core();
    if (core && core->HasCurScene() && core->HasPanorama())
        Look().LockCamera(flag != 0);
}

void CScriptFunction::LockWarp()
{
    Look().LockWarp();
}

void CScriptFunction::UnlockWarp()
{
    Look().UnlockWarp();
}

int32_t CScriptFunction::CenterCameraOn(const char* item)
{
    return CenterOn(item, false);
}

int32_t CScriptFunction::CenterCameraOnSmooth(const char* item)
{
    return CenterOn(item, true);
}

// Scripts pass left, top, right, bottom, but the braces fill left, right, top, bottom. Arguments
// 10, 20, 300, 200 are handed on as {10, 300, 20, 200}; SetCameraDeadScreen reorders in the same
// way.
void CScriptFunction::SetCameraScreen(float left, float top, float right, float bottom)
{
    Look().SetCameraScreen({left, right, top, bottom});
}

void CScriptFunction::SetCameraDeadScreen(float left, float top, float right, float bottom)
{
    Look().SetDeadScreen({left, right, top, bottom});
}

// The one setter here that can refuse its value, in which case the script gets -1.
int32_t CScriptFunction::SetTimeSmoothView(int32_t time)
{
    return Look().SetSmoothViewTime(time) ? 0 : -1;
}

void CScriptFunction::StartShake(float amplitude, float period)
{
    Look().StartShake(amplitude, period);
}

void CScriptFunction::StopShake()
{
    Look().StopShake();
}

void CScriptFunction::StartRool(float amplitude, float period)
{
    Look().StartRoll(amplitude, period);
}

void CScriptFunction::StopRool()
{
    Look().StopRoll();
}

void CScriptFunction::StartMouseDelay(int32_t delay)
{
    Look().StartMouseDelay(delay, false);
}

void CScriptFunction::StopMouseDelay()
{
    Look().StopMouseDelay();
}

// Echo and delay are one mechanism, told apart by the last argument, so they share a single delay
// setting.
void CScriptFunction::StartMouseEcho(int32_t delay)
{
    Look().StartMouseDelay(delay, true);
}

// Makes the same call as StopMouseDelay, so either stop function ends whichever of the two is
// running.
void CScriptFunction::StopMouseEcho()
{
    Look().StopMouseDelay();
}

void CScriptFunction::StartSpaceMovement(int32_t amount)
{
    Look().StartSpaceMovement(amount);
}

void CScriptFunction::StopSpaceMovement()
{
    Look().StopSpaceMovement();
}

void CScriptFunction::SetMouseVelocity(float velocity)
{
    Look().SetMouseVelocity(velocity);
}

double CScriptFunction::GetMouseVelocity()
{
    return Look().GetMouseVelocity();
}

void CScriptFunction::SetFocale(float degrees)
{
    Look().SetFocale(degrees);
}
