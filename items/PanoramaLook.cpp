/*
 * Turns pointer input into the rotation of a panorama camera. Each Update steps the running
 * effects, then a smooth move, then derives turn speeds from the pointer, either from its distance
 * to the dead rectangle or from its motion, and passes them to Steer. Turns go into m_lookFrame,
 * and Follow moves the camera's own node half way towards it, which softens the motion. Roll adds
 * the roll angle to m_lookFrame, so UndoRoll must take it out before the next Update works on that
 * frame.
 */
#include "items/PanoramaLook.h"

#include "framework/FloatToInt.h"
#include "framework/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Slightly above pi / 2: the ease of smooth moves.
constexpr float kEaseQuarter = 1.5707985f;
constexpr float kNear = 1.5f;
constexpr float kFar = 100000.0f;
const C3DVector kXAxis(1, 0, 0);
const C3DVector kYAxis(0, 1, 0);
const C3DVector kZAxis(0, 0, 1);

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

}  // namespace

void CPanoramaLook::SetUpCamera(float width, float height)
{
    m_camera.SetViewportOrigin(m_centreX * width, m_centreY * height);
    m_camera.SetViewportRect(CViewport(0, 0, FloatToInt<int32_t>(width - 1), FloatToInt<int32_t>(height - 1)));
    m_viewportWidth = FloatToInt<int32_t>(width);
    m_viewportHeight = FloatToInt<int32_t>(height);
    SetFieldOfView(Radians(kDefaultFieldOfView));
    m_camera.SetNear(kNear);
    m_camera.SetFar(kFar);
}

void CPanoramaLook::SetViewCentre(float x, float y)
{
    m_centreX = x;
    m_centreY = y;
    m_camera.SetViewportOrigin(float(m_viewportWidth) * x, float(m_viewportHeight) * y);
}

void CPanoramaLook::LockWarp()
{
    m_savedDeadScreen = m_deadScreen;
    m_deadScreen = {0, 1, 0, 1};
}

// The sixth part is the sum of elapsed values a move lasts: a time of 600 stores 100, and
// StepSmoothMove ends the move once they add up to 100.
bool CPanoramaLook::SetSmoothViewTime(int32_t time)
{
    if (time <= 0) {
        LogMessage("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !");
        return false;
    }
    // Times under 6 would make a step of 0 and a move that never ends.
    m_smoothStep = std::max(time / 6, 1);
    return true;
}

void CPanoramaLook::SetFocale(float degrees)
{
    SetFieldOfView(Radians(degrees));
}

void CPanoramaLook::SetFieldOfView(float radians)
{
    m_camera.SetProjection(radians, m_viewportWidth, m_viewportHeight, m_viewportWidth, m_viewportHeight);
}

// ---- Effects ----

void CPanoramaLook::StartShake(float amplitude, float period)
{
    // A period of 0 would make the step infinite or NaN.
    if (m_shake.active || !(period > 0) || !std::isfinite(amplitude) || !std::isfinite(period))
        return;
    m_shake = {true, true, amplitude, period, 0};
}

void CPanoramaLook::StopShake()
{
    if (!m_shake.active)
        return;
    m_shake.active = false;
    m_centreX = m_centreY = 0.5f;
}

void CPanoramaLook::StartRoll(float amplitude, float period)
{
    // Written as !(period > 0) so that NaN is refused as well; StepEffects divides by the period.
    // A second start during a roll is ignored and the swing goes on.
    if (m_roll.active || !(period > 0) || !std::isfinite(amplitude) || !std::isfinite(period))
        return;
    m_roll = {true, true, amplitude, period, 0};
}

void CPanoramaLook::StopRoll()
{
    if (!m_roll.active)
        return;
    m_roll.active = false;
    m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kZAxis, -m_roll.value));
    m_roll.value = 0;
}

// Takes out the angle Roll put in. It has to run before StepEffects changes m_roll.value, or a
// different angle would be removed than was added. StopRoll does the same turn itself, so the two
// must not follow each other.
void CPanoramaLook::UndoRoll()
{
    if (m_roll.active)
        m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kZAxis, -m_roll.value));
}

void CPanoramaLook::StartMouseDelay(int32_t delay, bool echo)
{
    if (m_mouseDelay || delay < 0)
        return;
    m_mouseDelay = true;
    m_recorder.StartDelay(true, uint32_t(delay), echo);
}

void CPanoramaLook::StopMouseDelay()
{
    if (!m_mouseDelay)
        return;
    m_mouseDelay = false;
    m_recorder.StopRecording(nullptr);
}

void CPanoramaLook::StartSpaceMovement(int32_t divisor)
{
    // The divisor scales the turn down: 0 would turn by infinity.
    if (m_space.active || divisor == 0)
        return;
    m_space.active = true;
    m_space.divisor = divisor;
}

bool CPanoramaLook::StepSwing(Swing& swing, float step, float low, float high)
{
    // A step past a limit is cut off and reverses the swing: 0.58 plus 0.05 with a limit of 0.6
    // gives 0.6, and the next call goes down.
    if (swing.rising) {
        swing.value += step;
        if (swing.value > high) {
            swing.value = high;
            swing.rising = false;
        }
    } else {
        swing.value -= step;
        if (swing.value < low) {
            swing.value = low;
            swing.rising = true;
        }
    }
    return swing.rising;
}

void CPanoramaLook::StepEffects(const SLookInput& input)
{
    const float elapsed = float(input.elapsed);
    if (m_shake.active) {
        m_shake.value = m_centreY;
        // The period is the time to cross one amplitude, a quarter of a full swing: amplitude 0.1
        // and period 500 move the centre by 0.01 in 50 milliseconds.
        const bool rising = StepSwing(m_shake, m_shake.amplitude / m_shake.period * elapsed,
                                      0.5f - m_shake.amplitude, 0.5f + m_shake.amplitude);
        m_shake.value = rising ? std::min(m_shake.value, 1.0f) : std::max(m_shake.value, 0.0f);
        SetViewCentre(m_centreX, m_shake.value);
    }
    if (m_roll.active)
        StepSwing(m_roll, m_roll.amplitude / m_roll.period * elapsed, -m_roll.amplitude, m_roll.amplitude);
    if (m_mouseDelay)
        m_recorder.Update(uint32_t(input.time));
    if (m_space.active) {
        const float t = float(input.time) * 0.001f;
        const float divisor = float(input.fullScreen ? m_space.divisor : 4 * m_space.divisor);
        // Sine and cosine are a quarter cycle apart, so the view drifts in a loop of about 6.28
        // seconds. Outside full screen a divisor of 100 counts as 400, which limits each of the
        // two turns to 1/400 radian per call.
        m_lookFrame.Rotate(CFrame::Root(), CQuaternion::FromAxisAngle(kYAxis, std::sin(t) / divisor));
        m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kXAxis, -std::cos(t) / divisor));
    }
}

void CPanoramaLook::Roll()
{
    if (m_roll.active)
        m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kZAxis, m_roll.value));
}

// ---- Smooth moves ----

void CPanoramaLook::CenterCameraOn(const ViewTarget& view, bool smooth)
{
    if (smooth) {
        m_smooth.target = view;
        // Starts from the camera, not m_lookFrame, because the camera lags behind and a start from
        // the frame would make the picture jump.
        m_smooth.startRotation = m_camera.Node().GetRotation(CFrame::Root());
        m_smooth.startFieldOfView = m_camera.Fov();
        m_smooth.progress = 0;
        m_smooth.active = true;
        return;
    }
    m_lookFrame.SetRotation(CFrame::Root(), view.rotation);
    m_lookFrame.SetPosition(CFrame::Root(), view.position);
    m_camera.SetProjection(view.fieldOfView, -1, -1, 4, 3);
    m_camera.Node().SetRotation(CFrame::Root(), m_lookFrame.GetRotation(CFrame::Root()));
    m_smooth.active = false;
}

void CPanoramaLook::StepSmoothMove(int32_t elapsed, SLookOutput& output)
{
    m_smooth.progress += float(elapsed) / float(m_smoothStep);
    if (m_smooth.progress >= 1.0f) {
        m_smooth.active = false;
        output.smoothViewEnded = true;
        m_lookFrame.SetRotation(CFrame::Root(), m_smooth.target.rotation);
        m_camera.Node().SetRotation(CFrame::Root(), m_smooth.target.rotation);
        SetFieldOfView(m_smooth.target.fieldOfView);
    } else {
        // Fast start, gentle end: progress 0.5 already gives 0.71 of the way, and 1 gives all of
        // it.
        const float h = std::cos((1.0f - m_smooth.progress) * kEaseQuarter);
        const CQuaternion rotation = CQuaternion::Slerp(m_smooth.startRotation, m_smooth.target.rotation, h);
        m_lookFrame.SetRotation(CFrame::Root(), rotation);
        m_camera.Node().SetRotation(CFrame::Root(), rotation);
        SetFieldOfView(m_smooth.startFieldOfView + (m_smooth.target.fieldOfView - m_smooth.startFieldOfView) * h);
    }
    Roll();
}

// ---- Mouse look ----

void CPanoramaLook::Update(const SLookInput& input, SLookOutput& output)
{
    StepEffects(input);
    if (m_smooth.active)
        StepSmoothMove(input.elapsed, output);
    if (!input.cursorShown) {
        if (m_locked)
            return;
        output.cursorRegion = kNeutral;
        Roll();
        return;
    }
    const float width = float(std::max(input.screenWidth, 1));
    const float height = float(std::max(input.screenHeight, 1));
    const float fx = float(input.mouseX) / width;
    const float fy = float(input.mouseY) / height;
    if (!m_cameraScreen.Contains(fx, fy)) {
        Roll();
        return;
    }
    // The turn in radians for this call when the pointer is at the left or top edge: a quarter
    // circle per second times m_speed. With m_speed 1 and 20 milliseconds, k is about 0.031.
    const float k = kPi * 0.5f * float(input.elapsed) * 0.001f * m_speed;
    m_offsetX = m_offsetY = 0;
    // In the dead rectangle nothing turns, but Follow still lets the camera catch up with earlier
    // turns. A centred mouse skips this, as it steers by motion, not position.
    if (m_deadScreen.Contains(fx, fy) && !input.centredMouse) {
        if (m_locked)
            return;
        output.cursorRegion = kNeutral;
        Roll();
        Follow();
        return;
    }
    if (m_locked)
        return;
    if (input.centredMouse) {
        output.cursorRegion = kNeutral;
        m_yawSpeed = m_mouseVelocity * float(input.motionX) / width;
        m_pitchSpeed = m_mouseVelocity * float(input.motionY) / height;
        output.centrePointer = true;
    } else {
        EdgeTurn(fx, fy, k, output);
    }
    Steer();
}

// Both axes take the dead rectangle's left and top margins as their scale.
void CPanoramaLook::EdgeTurn(float fx, float fy, float k, SLookOutput& output)
{
    const SScreenRect& dead = m_deadScreen;
    m_offsetX = fx < dead.left ? fx - dead.left : fx > dead.right ? fx - dead.right : 0.0f;
    m_offsetY = fy < dead.top ? fy - dead.top : fy > dead.bottom ? fy - dead.bottom : 0.0f;
    if (fx < dead.left)
        output.cursorRegion = fy < dead.top ? kUpLeft : fy > dead.bottom ? kDownLeft : kLeft;
    else if (fx > dead.right)
        output.cursorRegion = fy < dead.top ? kUpRight : fy > dead.bottom ? kDownRight : kRight;
    else
        output.cursorRegion = fy < dead.top ? kUp : kDown;
    // Zero margins would divide by zero, so they stop the turn. With dead.left 0.25, a pointer at
    // 0 has the offset -0.25 and gets the yaw speed -k; half way into the margin it gets half of
    // that.
    if (k != 0 && dead.left != 0 && dead.top != 0) {
        m_yawSpeed = k / dead.left * m_offsetX;
        m_pitchSpeed = k / dead.top * m_offsetY;
    } else {
        m_yawSpeed = m_pitchSpeed = 0;
    }
}

// Turns the look frame, keeps it from tipping over the vertical, and lets the
// camera follow half way.
void CPanoramaLook::ResetView()
{
    m_lookFrame.SetRotation(CFrame::Root(), CQuaternion());
    m_camera.Node().SetRotation(CFrame::Root(), CQuaternion());
    // A running smooth move would otherwise undo the reset.
    m_smooth.active = false;
    m_yawSpeed = m_pitchSpeed = 0;
    m_offsetX = m_offsetY = 0;
}

void CPanoramaLook::Steer()
{
    // Yaw turns about the fixed vertical and pitch about the frame's own X axis, which keeps the
    // horizon level whatever the pitch.
    m_lookFrame.Rotate(CFrame::Root(), CQuaternion::FromAxisAngle(kYAxis, m_yawSpeed));
    m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kXAxis, -m_pitchSpeed));
    const CQuaternion rotation = m_lookFrame.GetRotation(CFrame::Root());
    const C3DVector down = rotation.Rotate(kYAxis).Normalized();
    // Rounding can take down.y just past 1, where acos gives NaN; the clamp prevents that.
    const float tilt = std::acos(std::clamp(down.y, -1.0f, 1.0f)) * 180.0f / kPi;
    if (tilt > 90.0f) {
        const C3DVector forward = rotation.Rotate(kZAxis);
        // A tilt of 100 degrees is 10 too far: with forward.y >= 0 the view points down and the
        // frame turns back by 10, otherwise by -10.
        const float back = forward.y >= 0 ? tilt - 90.0f : 90.0f - tilt;
        m_lookFrame.Rotate(m_lookFrame, CQuaternion::FromAxisAngle(kXAxis, Radians(back)));
        m_offsetY = 0;
    }
    // Comes after the limit, since a roll also tilts the frame's Y axis and would be taken for
    // tipping over.
    Roll();
    Follow();
}

void CPanoramaLook::Follow()
{
    // Halves the gap at each call: 8 degrees become 4, then 2, then 1.
    m_camera.Node().SetRotation(CFrame::Root(), CQuaternion::Slerp(m_camera.Node().GetRotation(CFrame::Root()),
                                                                   m_lookFrame.GetRotation(CFrame::Root()), 0.5f));
}
