#pragma once
#include "core/InputRecorder.h"
#include "engine3d/Camera.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"

#include <array>
#include <cstdint>
#include <string>

// Where a view turns the panorama camera, as scenes keep their named views.
struct ViewTarget {
    CQuaternion rotation;
    C3DVector position;
    int32_t extra = 0;
    // Radians; 76 degrees.
    float fieldOfView = 1.3264502f;
};

// A screen rectangle in fractions of the screen, bounds included.
struct SScreenRect {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool Contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool operator==(const SScreenRect&) const = default;
};

// What the panorama's update reads of the frame.
struct SLookInput {
    int32_t time = 0;     // engine clock, milliseconds
    int32_t elapsed = 0;  // since the last update
    int32_t mouseX = 0, mouseY = 0;
    int32_t motionX = 0, motionY = 0;  // relative motion of the frame
    int32_t screenWidth = 640, screenHeight = 480;
    bool cursorShown = true;   // the core's input switch
    bool centredMouse = false;  // relative motion turns the view
    bool fullScreen = true;
};

// What the update asks of its item and the core.
struct SLookOutput {
    int32_t cursorRegion = -1;  // a CPanoramaLook region, -1: no cursor chosen
    bool smoothViewEnded = false;
    bool centrePointer = false;
};

// The panorama camera and everything that turns it: mouse look at the screen
// edges or by relative motion, smooth moves towards a view, and the camera
// effects (shake, roll, delayed mouse, floating movement). One for the whole
// program: settings and running effects outlive scenes.
class CPanoramaLook {
public:
    // Mouse regions, in the order of the panorama item's cursors.
    enum Region : int32_t { kUpLeft, kUp, kUpRight, kRight, kDownRight, kDown, kDownLeft, kLeft, kNeutral };
    static constexpr float kDefaultFieldOfView = 76.0f;

    CPanoramaLook() = default;
    CPanoramaLook(const CPanoramaLook&) = delete;
    CPanoramaLook& operator=(const CPanoramaLook&) = delete;

    // The camera for a viewport of width x height pixels.
    void SetUpCamera(float width, float height);

    void SetViewCentre(float x, float y);
    void SetSpeed(float speed) { m_speed = speed; }
    void LockCamera(bool locked) { m_locked = locked; }
    void SetCameraScreen(const SScreenRect& rect) { m_cameraScreen = rect; }
    // Sets the dead rectangle and the copy UnlockWarp puts back.
    void SetDeadScreen(const SScreenRect& rect) { m_deadScreen = m_savedDeadScreen = rect; }
    void LockWarp();
    void UnlockWarp() { m_deadScreen = m_savedDeadScreen; }
    // time > 0; a smooth move then takes time units of elapsed time.
    bool SetSmoothViewTime(int32_t time);
    void SetMouseVelocity(float velocity) { m_mouseVelocity = velocity; }
    float GetMouseVelocity() const { return m_mouseVelocity; }
    void SetFocale(float degrees);

    void StartShake(float amplitude, float period);
    void StopShake();
    void StartRoll(float amplitude, float period);
    void StopRoll();
    // Turns the look frame back by the roll value when a roll runs.
    void UndoRoll();
    void StartMouseDelay(int32_t delay, bool echo);
    void StopMouseDelay();
    void StartSpaceMovement(int32_t divisor);
    void StopSpaceMovement() { m_space.active = false; }

    // At once, or smoothly over the smooth-view time.
    void CenterCameraOn(const ViewTarget& view, bool smooth);
    // Facing straight ahead again, with no turn or smooth move under way: the
    // view a new game starts from, whatever a game before it faced.
    void ResetView();
    void Update(const SLookInput& input, SLookOutput& output);

    CCamera& GetCamera() { return m_camera; }
    CFrame& GetLookFrame() { return m_lookFrame; }
    CInputRecorder& GetInputRecorder() { return m_recorder; }
    const SScreenRect& GetCameraScreen() const { return m_cameraScreen; }
    const SScreenRect& GetDeadScreen() const { return m_deadScreen; }
    float GetViewCentreX() const { return m_centreX; }
    float GetViewCentreY() const { return m_centreY; }
    float GetSpeed() const { return m_speed; }
    bool IsCameraLocked() const { return m_locked; }
    int32_t GetSmoothViewStep() const { return m_smoothStep; }
    bool IsSmoothMoveRunning() const { return m_smooth.active; }
    bool IsShaking() const { return m_shake.active; }
    bool IsRolling() const { return m_roll.active; }
    float GetRollValue() const { return m_roll.value; }
    bool IsMouseDelayed() const { return m_mouseDelay; }
    bool IsSpaceMoving() const { return m_space.active; }
    float GetYawSpeed() const { return m_yawSpeed; }
    float GetPitchSpeed() const { return m_pitchSpeed; }
    float GetLookOffsetX() const { return m_offsetX; }
    float GetLookOffsetY() const { return m_offsetY; }
    int32_t GetViewportWidth() const { return m_viewportWidth; }
    int32_t GetViewportHeight() const { return m_viewportHeight; }

private:
    // A value swinging between -amplitude and +amplitude around a centre.
    struct Swing {
        bool active = false;
        bool rising = true;
        float amplitude = 0;
        float period = 1;
        float value = 0;
    };

    void StepEffects(const SLookInput& input);
    void StepSmoothMove(int32_t elapsed, SLookOutput& output);
    void Roll();
    void Follow();
    void Steer();
    void EdgeTurn(float fx, float fy, float k, SLookOutput& output);
    void SetFieldOfView(float radians);
    static bool StepSwing(Swing& swing, float step, float low, float high);

    CCamera m_camera;
    CFrame m_lookFrame;
    CInputRecorder m_recorder;
    int32_t m_viewportWidth = 640, m_viewportHeight = 480;
    float m_centreX = 0.5f, m_centreY = 0.5f;
    float m_speed = 1.0f;
    bool m_locked = false;
    SScreenRect m_cameraScreen, m_deadScreen, m_savedDeadScreen;
    int32_t m_smoothStep = 1000;
    float m_mouseVelocity = 2.0f;
    float m_offsetX = 0, m_offsetY = 0;
    float m_yawSpeed = 0, m_pitchSpeed = 0;
    Swing m_shake, m_roll;
    bool m_mouseDelay = false;
    struct {
        bool active = false;
        int32_t divisor = 1;
    } m_space;
    struct {
        bool active = false;
        float progress = 0;
        CQuaternion startRotation;
        float startFieldOfView = 0;
        ViewTarget target;
    } m_smooth;
};
