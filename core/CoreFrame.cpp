// The engine frame and its steps. A step answering 1 ends the frame early:
// the frame is then closed without being presented.
#include "core/Core.h"

#include "core/DialogManager.h"
#include "core/InputRecorder.h"
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Clock.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Surface.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptFunction.h"
#include "sound/SoundManagerEx.h"
#include "tools/CaptureTool.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/TgaItem.h"
#include "ui/Transition.h"

#include <cstdio>
#include <utility>

namespace {

// Runs one engine frame, from the queued commands to the flip. Frame first carries out pending
// work, then updates the interface and the dialogue, draws through one of three mode frames and
// lays the cursor, hint, overlay and transition on top. The steps talk through request flags on
// the core: when an update raises a scene, camera or video request, the mode frame ends early, and
// MainLoop applies scene and camera requests at the start of a later frame. The current transition
// is shared too, and the scene stands still while it plays.
constexpr int32_t kOverlayKey = 31;
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kFrameLockBits = 0xA0000000;
constexpr uint32_t kWriteLockBit = 0x20000000;
// Clears bits 31, 29 and 28, which takes off both lock values above and leaves bit 30 and
// everything below as they were.
constexpr uint32_t kUnlockMask = 0x4FFFFFFF;

// Whether the decor's current scene shows a place the player can be in.
bool ShowsAPlace(const CDecor* decor)
{
    // A null decor counts as showing nothing, so callers can pass GetCurDecor() unchecked.
    const CScene* scene = decor ? decor->GetCurScene() : nullptr;
    return scene && scene->IsActive() && !scene->HasLostBackground();
}

}  // namespace

// Refreshes the stored time at each call, so the steps of one frame may see slightly different
// times.
int32_t CCore::StorePlayTime()
{
    m_playTimeMs = GetPlayTimeMilliseconds();
    return m_playTimeMs;
}

void CCore::Frame()
{
    // Done once, before the other checks, so that the first measured frame has a starting point.
    if (!m_frameTimerStarted) {
        m_frameTimer.Reset();
        m_frameTimer.start = CClock::GetTime();
        m_frameTimerStarted = true;
    }
    if (!m_created)
        return;
    // A running capture tool keeps the frames going even when the display is inactive.
    if (!m_captureToolRunning && (!CDisplay::IsActive() || !m_displayActive))
        return;
    // Once BeginScene has been called, each way out has to close the frame and the scene; the
    // early returns do it through here.
    const auto endEarly = [this] {
        EndFrame(false);
        CDisplay::EndScene();
    };
    CDisplay::BeginScene();
    // While a disc is awaited, commands, video and scene changes stand still, but the steps
    // further down go on.
    if (!m_waitingForDisc) {
        RunCommandQueue();
        BeginFrame();
        if (m_zoneTransitionPending)
            if (CDecor* decor = GetCurDecor())
                decor->UpdateSound();
        // The first step to answer 1 stops the rest, so a zone transition does not advance in a
        // frame where MainLoop has changed the scene.
        if (UpdateVideo() == 1 || MainLoop() == 1 || UpdateZoneTransition() == 1)
            return endEarly();
    }
    HandleRecorderKeys();
    m_inputSwitch.ClearChanged();
    // The recorder and the dialogue manager count whole seconds, the interface milliseconds: 2500
    // ms reaches the first two as 2.
    if (m_inputRecorder)
        m_inputRecorder->Update(uint32_t(StorePlayTime() / 1000));
    if (m_interface && !m_menuMode)
        m_interface->Update(StorePlayTime());
    if (m_dialogManager)
        m_dialogManager->Update(StorePlayTime() / 1000);
    if (ModeFrame() == 1)
        return endEarly();
    if (!m_scriptsPaused && !m_transition)
        m_scriptManager.FlushActionNotifies();
    int32_t cursor = 0;
    if (m_captureToolRunning && m_captureTool && CDisplay::IsActive() && m_displayActive &&
        m_captureTool->HidesCursor()) {
        m_inputSwitch.Set(false);
        cursor = DrawCursor();
        // Has to come before the result is tested, or an early end would leave the input switched
        // off.
        m_inputSwitch.Set(true);
    } else {
        cursor = DrawCursor();
    }
    if (cursor == 1)
        return endEarly();
    if (m_interface)
        m_interface->DrawHint();
    // The timer was last restarted before the previous flip, so the time measured includes that
    // flip, and also any frame that ended before this point. 0.02 seconds gives 50 frames a
    // second; with zero elapsed the last rate is kept, which avoids a division by zero.
    m_frameTimer.elapsed += CClock::GetTime() - m_frameTimer.start;
    m_framesPerSecond = m_frameTimer.elapsed > 0.0 ? float(1.0 / m_frameTimer.elapsed) : m_framesPerSecond;
    if (DrawOverlay(m_frameTimer) == 1)
        return endEarly();
    m_frameTimer.Reset();
    m_frameTimer.start = CClock::GetTime();
    if (UpdateTransition() == 1)
        return endEarly();
    EndFrame(true);
    CDisplay::EndScene();
    if (Present() != 1)
        PostFrame();
}

int32_t CCore::ModeFrame()
{
    // Message boxes are updated and drawn even while a disc is awaited, when none of the mode
    // frames runs.
    CMsgBox::Update(StorePlayTime());
    if (!m_waitingForDisc) {
        int32_t result = 0;
        // Screen mode with no screen, or with a suspended one, drops through to the menu or the
        // scene.
        if (m_screenMode && m_currentScreen && !m_screenSuspended)
            result = ScreenModeFrame();
        else if (m_menuMode)
            result = MenuModeFrame();
        else
            result = SceneModeFrame();
        if (result == 1)
            return 1;
    }
    // Drawn after the mode's picture so that the boxes lie over it.
    CMsgBox::Draw();
    return 0;
}

int32_t CCore::ScreenModeFrame()
{
    const int32_t now = StorePlayTime();
    if (m_currentScreen) {
        m_currentScreen->Update(now);
        m_currentScreen->Draw();
    }
    // Tested after the screen's update, which can raise a request; the frame then ends before the
    // interface is drawn over a screen about to be left.
    if (m_sceneChangeRequested || m_cameraRequested || m_videoActive) {
        StartTransition(10);
        return 1;
    }
    OnInterfaceDrawing();
    if (m_interface)
        m_interface->Draw();
    OnInterfaceDrawn();
    return 0;
}

int32_t CCore::MenuModeFrame()
{
    const int32_t now = StorePlayTime();
    // A message box of the interface freezes the menu: it is still drawn but no longer updated.
    if (m_menu && !(m_interface && m_interface->IsMessageBoxShown()))
        m_menu->Update(now);
    // The menu is tested again because its own update may have dropped it or started a video.
    if (!m_menu || m_videoActive)
        return 1;
    m_menu->Draw();
    return m_sceneChangeRequested || m_cameraRequested || m_videoActive ? 1 : 0;
}

int32_t CCore::SceneModeFrame()
{
    if (!m_currentLevel) {
        const uint32_t black = 0;
        CDisplay::Clear(kClearTarget | kClearDepth, &black, 1.0f, 0);
    } else {
        // Screen mode takes the level down. The warp state and the thumbnail both need the level,
        // so they are taken before DestroyLevels, and the flag makes MainLoop restore the state in
        // a later frame.
        if (m_screenMode) {
            m_currentLevel->SaveWarpState();
            if (m_saveManager)
                m_saveManager->GrabThumbnail();
            DestroyLevels();
            m_restoreWarpState = true;
            return 1;
        }
        // A new transition sets m_transitionStarted, which lets the decor update once more; after
        // that it waits until the transition has ended.
        if (!m_transition || m_transitionStarted) {
            m_transitionStarted = false;
            const int32_t now = StorePlayTime();
            if (CDecor* decor = GetCurDecor())
                decor->Update(now);
            if (m_sceneChangeRequested || m_cameraRequested || m_videoActive)
                return 1;
        }
        // Nothing else covers the last frame's picture, pointer included.
        if (!ShowsAPlace(GetCurDecor())) {
            const uint32_t black = 0;
            CDisplay::Clear(kClearTarget | kClearDepth, &black, 1.0f, 0);
        }
        OnSceneDrawing();
        CScene* scene = GetCurScene();
        if (scene && scene->IsActive())
            scene->Draw();
        OnSceneDrawn();
        // The mask goes over the scene but under the interface.
        if (CTgaItem* mask = GetMask())
            mask->OnPaint();
    }
    OnInterfaceDrawing();
    if (m_interface)
        m_interface->Draw();
    OnInterfaceDrawn();
    return 0;
}

// Does one kind of pending work at a time: a deactivation first, then a warp restore, then scene
// and camera requests. Answering 1 ends the frame, so drawing resumes in a later one with the new
// state in place.
int32_t CCore::MainLoop()
{
    if (m_pendingDeactivation) {
        m_pendingDeactivation->DeactivateCurDecor();
        m_pendingDeactivation = nullptr;
        return 1;
    }
    if (m_restoreWarpState) {
        // The restore is a static function that takes no manager, so the manager has to be set
        // beforehand.
        CScriptFunction::SetManager(&m_scriptManager);
        CScriptFunction::RestaureWarpState();
        m_restoreWarpState = false;
        return 1;
    }
    // The scene change goes before the camera test because it can use up a pending camera request
    // itself.
    if (m_sceneChangeRequested)
        ApplySceneChange();
    if (m_cameraRequested) {
        StartTransition(5);
        ApplyCamera();
    }
    if (!m_sceneChangeRequested && !m_cameraRequested)
        return 0;
    m_sceneChangeRequested = false;
    m_cameraRequested = false;
    return 1;
}

void CCore::ApplySceneChange()
{
    SetCurDecor(m_requestedDecor.c_str());
    SetCurScene(m_requestedScene.c_str());
    m_placeLost = false;
    if (!ShowsAPlace(GetCurDecor())) {
        ReturnToLastPlace();
    } else if (m_restoreOrientation) {
        // Only an orientation that was saved moves the camera: with none,
        // the camera stays where the scene put it.
        m_cameraRequested = false;
        CScriptFunction::SetManager(&m_scriptManager);
        CScriptFunction::RestaureOrientation();
        // The flag was lowered above, so if it is up now the restore raised it. Lowering it again
        // keeps MainLoop from applying the same camera a second time.
        if (std::exchange(m_cameraRequested, false))
            ApplyCamera();
    } else if (!m_requestedView.empty()) {
        SetCameraView(m_requestedView.c_str(), false);
    }
    // Lowered on each branch, so an orientation meant for this change does not turn up in a later
    // one.
    m_restoreOrientation = false;
    StartTransition(1);
    CDecor* decor = GetCurDecor();
    CScene* scene = GetCurScene();
    if (decor && scene && scene->GetType() != 2) {
        const CFrame warp = decor->GetWarpFrame();
        // The position is read and written relative to the same root frame, so parent frames do
        // not shift it.
        scene->GetCameraFrame().SetPosition(CFrame::Root(), warp.GetPosition(CFrame::Root()));
    }
}

// A place that cannot be shown (its failure is logged) is no place to leave
// the player in: he stays in the one he came from, which starts anew. With
// none to go back to, the game is told (IsPlaceLost).
void CCore::ReturnToLastPlace()
{
    // One differing name is enough: another scene of the same decor counts as elsewhere. If both
    // match, going back would only ask for the place that has just failed.
    const bool cameFromElsewhere = m_lastDecorName != m_requestedDecor || m_lastSceneName != m_requestedScene;
    if (!m_lastSceneName.empty() && cameFromElsewhere) {
        SetCurDecor(m_lastDecorName.c_str());
        SetCurScene(m_lastSceneName.c_str());
    }
    // Tested afresh, because the place returned to can fail as well.
    m_placeLost = !ShowsAPlace(GetCurDecor());
}

void CCore::ApplyCamera()
{
    // MainLoop lowers the request whether or not this succeeds, so a camera asked for without a
    // level is dropped and not tried again.
    if (!m_currentLevel) {
        LogMessage("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
        return;
    }
    const auto& r = m_requestedRotation;
    const auto& p = m_requestedPosition;
    m_currentLevel->SetCurCamera(CQuaternion(r[0], r[1], r[2], r[3]), C3DVector(p[0], p[1], p[2]), m_requestedFov);
}

// Plays the zone's first view, waits for it to settle, changes scene, plays
// the movie and waits for its end.
int32_t CCore::UpdateZoneTransition()
{
    if (!m_zoneTransitionPending)
        return 0;
    CScene* scene = GetCurScene();
    // Moves at most one state a frame, through 0, 5, 7, 10, 15 and 20. No case is written for 20,
    // so it lands in the default, which ends the transition and goes back to 0 for the next.
    switch (m_zoneTransitionState) {
    case 0:
        if (scene)
            scene->SetView(m_zoneTransitionFirstView.c_str(), true);
        m_zoneTransitionState = 5;
        break;
    case 5:
        // A missing scene counts as settled, otherwise the transition would wait here for good.
        if (!scene || scene->IsViewSettled())
            m_zoneTransitionState = 7;
        break;
    case 7:
        ChangeScene(m_zoneTransitionDecor.c_str(), m_zoneTransitionScene.c_str(), m_zoneTransitionView.c_str());
        m_zoneTransitionState = 10;
        break;
    case 10:
        PlayVideo(m_zoneTransitionVideo.c_str(), -1, -1, -1, -1, "", 0xFF000000);
        m_zoneTransitionState = 15;
        break;
    case 15:
        // Only an active video is waited for, so one that did not start counts as finished.
        if (!m_videoActive)
            m_zoneTransitionState = 20;
        break;
    default:
        m_zoneTransitionPending = false;
        m_zoneTransitionState = 0;
        break;
    }
    return 0;
}

int32_t CCore::UpdateTransition()
{
    if (!m_transition)
        return 0;
    m_transition->Update(StorePlayTime());
    // Draw answers true when the transition is over, so it is ended only after its last picture
    // has been drawn.
    if (m_transition->Draw())
        EndTransition();
    return 0;
}

int32_t CCore::DrawOverlay(CTimer&)
{
    if (m_developerMode && GetKeyboard().IsEngineKeyDown(kOverlayKey)) {
        Ondrel::CSurface& surface = m_frameSurface;
        // The lock bits go on before VirtualLock and come off before VirtualUnlock; Present keeps
        // the same order.
        surface.flags |= kFrameLockBits;
        surface.VirtualLock(0);
        char text[32];
        std::snprintf(text, sizeof text, "fps %6.2f", m_framesPerSecond);
        const float width = float(m_screenWidth);
        const float height = float(m_screenHeight);
        // The black copy goes first and slightly further in, so the white one on top gets a
        // shadow: on a screen 1024 wide they start at columns 10 and 8.
        Ondrel::CSurface::DrawText(surface, int32_t(width * 0.009765625f), int32_t(height * 0.013020833f), text,
                                   0xFF000000);
        Ondrel::CSurface::DrawText(surface, int32_t(width * 0.0078125f), int32_t(height * 0.010416667f), text,
                                   0xFFFFFFFF);
        surface.flags &= kUnlockMask;
        surface.VirtualUnlock();
    }
    if (m_captureToolRunning && m_captureTool)
        m_captureTool->DrawOverlay();
    return 0;
}

int32_t CCore::Present()
{
    const int32_t now = StorePlayTime();
    // Sound is updated before the skip test, so it keeps running through frames that are not
    // shown.
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->Update(now);
    // Each skipped flip uses up one: with 2, the next two pictures are dropped and
    // m_presentedFrames does not count them.
    if (m_skipFlips > 0) {
        --m_skipFlips;
        return 0;
    }
    if (m_captureToolRunning && m_captureTool)
        m_captureTool->Update(true);
    m_frameSurface.flags |= kWriteLockBit;
    m_frameSurface.VirtualLock(0);
    m_frameSurface.flags &= kUnlockMask;
    m_frameSurface.VirtualUnlock();
    CDisplay::Present();
    ++m_presentedFrames;
    return 0;
}

int32_t CCore::PostFrame()
{
    // The menu is destroyed here, after the flip, and not from within its own Update or Draw. Its
    // script is released while the menu still exists.
    if (m_menu && m_menu->IsCloseRequested()) {
        StartTransition(15);
        m_menu->ReleaseScript();
        m_menu.reset();
    }
    // Runs once for each time the flag was raised; with an interface present the items are left as
    // they are.
    if (m_cursorShown) {
        if (!m_interface) {
            CSpwItem::SetInteractive(true);
            CZoneItem::SetInteractive(true);
        }
        m_cursorShown = false;
    }
    return 0;
}

// A transition that a new one replaces is given back unended, so it does not
// leak.
void CCore::StartTransition(int32_t id)
{
    if (m_transition)
        ReleaseTransition(m_transition);
    m_transition = CreateTransition(id);
    // If no transition is created for the id, the old one is already gone and nothing plays.
    if (!m_transition)
        return;
    m_transitionStarted = true;
    m_transition->Start();
}

void CCore::EndTransition()
{
    if (!m_transition)
        return;
    m_transition->Finish();
    ReleaseTransition(m_transition);
    m_transition = nullptr;
    m_transitionStarted = false;
}

// With no transition running the value is dropped and not kept for the next one.
void CCore::SetStateTransition(int32_t value)
{
    if (m_transition)
        m_transition->SetDrawEnabled(value != 0);
}

void CCore::ActionNotify(int32_t, const char*, const char* action, int32_t, int32_t value2)
{
    // The null test must come first, as a string_view cannot be built from null. The name is
    // compared with its case, unlike the text commands, and value2 is the cursor.
    if (action && std::string_view(action) == "SetCursor")
        SetCurCursor(value2);
}
