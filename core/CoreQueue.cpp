// The deferred command queue: level, screen, movie and display requests made
// in the middle of a frame run at the start of the next one.
#include "core/Core.h"

#include "core/Interface.h"
#include "core/SaveManager.h"
#include "core/ScriptOwner.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "items/SprLib.h"
#include "items/SpwItem.h"
#include "script/ScriptFunction.h"
#include "sound/SoundManagerEx.h"
#include "sound/Movie.h"
#include "sound/VideoItem.h"
#include "tools/CaptureTool.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/Transition.h"
#include "views3d/3DSceneManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace {

// Arguments are stored as std::string, which must not be built from a null pointer. Once queued,
// null and an empty name can no longer be told apart.
const char* Text(const char* text) { return text ? text : ""; }

// The cap keeps a large channel value from spilling into the channel above it when the colour is
// put together: 300 becomes 255.
int32_t Colour(const std::string& text) { return std::min(std::atoi(text.c_str()), 255); }

}  // namespace

// ---- Queue -----------------------------------------------------------------

void CCore::Queue(Command type, std::vector<std::string> arguments)
{
    m_commands.push_back({type, std::move(arguments)});
}

// A pass ends early after a movie command, and m_commandPosition remembers where to go on. With
// load, movie and set state queued, the first call runs positions 0 and 1 and stops at 2; the next
// call runs position 2 and empties the queue. Commands queued by a running command join the same
// pass, since the size is read again on each turn.
void CCore::RunCommandQueue()
{
    ReleaseClosedScreens();
    while (m_commandPosition < m_commands.size()) {
        // A command may queue more: the vector can move under a reference.
        const QueuedCommand command = m_commands[m_commandPosition];
        const bool goOn = RunCommand(command);
        ++m_commandPosition;
        if (!goOn)
            break;
    }
    // The list is cleared only once it is used up, otherwise the commands waiting behind a movie
    // would be lost.
    if (m_commandPosition == m_commands.size()) {
        m_commands.clear();
        m_commandPosition = 0;
    }
}

bool CCore::RunCommand(const QueuedCommand& command)
{
    // Arguments are known only by position, so each case must match the order and number given in
    // the matching Queue call.
    const std::vector<std::string>& a = command.arguments;
    switch (command.type) {
    case kOpenScreen:
        RunOpenScreen(a[0]);
        break;
    case kCloseScreen:
        DoCloseScreen();
        break;
    case kPlayVideo:
        RunPlayVideo(a);
        // This ends the pass even if the movie did not start.
        return false;
    case kStopVideo:
        RunStopVideo();
        break;
    case kLoadLevel:
        RunLoadLevel(a[0].c_str());
        break;
    case kSetStateLevel:
        RunSetStateLevel(a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str());
        break;
    case kDestroyLevel:
        RunDestroyLevel(a[0].c_str());
        break;
    case kDestroyAllLevels:
        RunDestroyAllLevels();
        break;
    case kResetDisplay:
        ResetDisplay();
        break;
    }
    return true;
}

// True means that the request was queued, not that the level could be read; a read error shows up
// only in the log.
bool CCore::LoadLevel(const char* file)
{
    Queue(kLoadLevel, {Text(file)});
    return true;
}

void CCore::SetStateLevel(const char* level, const char* decor, const char* scene, const char* view)
{
    // The capture tool is told at once, while the change itself waits in the queue.
    if (m_captureToolRunning && m_captureTool)
        m_captureTool->LoadCameraPresets(Text(level), Text(decor), Text(scene), Text(view));
    Queue(kSetStateLevel, {Text(level), Text(decor), Text(scene), Text(view)});
}

void CCore::DestroyLevel(const char* name) { Queue(kDestroyLevel, {Text(name)}); }

void CCore::DestroyAllLevels() { Queue(kDestroyAllLevels); }

void CCore::RequestResetDisplay()
{
    if (!m_captureToolRunning)
        Queue(kResetDisplay);
}

// This bypasses the queue and stores the request at once. The last names are taken from the place
// being left, so they must be read before the change is carried out. A second call before then
// replaces the requested names.
void CCore::ChangeScene(const char* decor, const char* scene, const char* view)
{
    if (m_captureToolRunning && m_captureTool)
        m_captureTool->OnSceneChange(Text(decor), Text(scene), Text(view));
    const CDecor* current = GetCurDecor();
    const CScene* currentScene = GetCurScene();
    m_sceneChangeRequested = true;
    m_lastDecorName = current ? current->GetName() : "";
    m_lastDecorShortName = current ? current->GetShortName() : "";
    m_lastSceneName = currentScene ? currentScene->GetName() : "";
    m_requestedDecor = Text(decor);
    m_requestedScene = Text(scene);
    m_requestedView = Text(view);
}

void CCore::StartZoneTransition(const char* decor, const char* scene, const char* view, const char* video,
                                const char* firstView)
{
    m_zoneTransitionPending = true;
    m_zoneTransitionDecor = Text(decor);
    m_zoneTransitionScene = Text(scene);
    m_zoneTransitionView = Text(view);
    m_zoneTransitionVideo = Text(video);
    m_zoneTransitionFirstView = Text(firstView);
}

// The components are copied, so the caller's rotation and position need not outlive the call.
void CCore::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov)
{
    m_cameraRequested = true;
    m_requestedRotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    m_requestedPosition = {position.x, position.y, position.z};
    m_requestedFov = fov;
}

// ---- Screens ---------------------------------------------------------------

// The screen's address travels as decimal text of its full width.
void CCore::OpenScreen(CScriptOwner* screen)
{
    // The screen must stay alive until the command runs. From then on the core owns it, and
    // DeleteScreen deletes it.
    Queue(kOpenScreen, {std::to_string(reinterpret_cast<uintptr_t>(screen))});
}

void CCore::CloseScreen()
{
    if (m_currentScreen)
        m_currentScreen->RequestClose();
    Queue(kCloseScreen);
}

void CCore::RunOpenScreen(const std::string& address)
{
    uintptr_t value = 0;
    // Text without a number leaves value at 0, which is treated like a null screen and opens
    // nothing.
    std::from_chars(address.data(), address.data() + address.size(), value);
    auto* screen = reinterpret_cast<CScriptOwner*>(value);
    if (!screen)
        return;
    ReleaseCursor();
    m_menuMode = false;
    m_menuCursorMode = false;
    if (m_currentScreen)
        m_screenStack.emplace_back(m_currentScreen, m_interface);
    m_currentScreen = nullptr;
    m_openingScreen = true;
    m_screenStack.emplace_back(screen, nullptr);
    ActivateScreen();
}

void CCore::ActivateScreen()
{
    m_openingScreen = false;
    if (m_screenStack.empty())
        return;
    m_currentScreen = m_screenStack.back().first;
    m_screenStack.pop_back();
    if (m_currentScreen->Create()) {
        ResumeScreen();
        m_screenMode = true;
    } else {
        // CloseScreen only queues the closing, so a screen that failed to create remains current,
        // and the lines below may still use it.
        CloseScreen();
    }
    if (m_interface)
        m_interface->ForgetHoveredWidget();
    // The mode is recorded before centring is switched off, so that RestoreCenterView can put it
    // back when this screen is deleted. A screen that failed to create is recorded too, as it is
    // closed the same way.
    m_centerViewMemory[m_currentScreen] = m_centerViewMode;
    CenterView(false);
}

void CCore::RestoreCenterView(CScriptOwner* screen)
{
    const auto found = m_centerViewMemory.find(screen);
    if (found == m_centerViewMemory.end())
        return;
    m_centerViewMode = found->second;
    // The entry is used once, so it does not outlive the screen that is being deleted.
    m_centerViewMemory.erase(found);
}

void CCore::DeleteScreen(CScriptOwner* screen)
{
    RestoreCenterView(screen);
    // Button states are dropped so that a click that closed the screen does not carry over to what
    // comes next.
    m_mouseButtons[0] = m_mouseButtons[1] = m_mouseButtons[2] = 0;
    // A screen closed from a script may still be in use by that script, so it is only set aside.
    // ReleaseClosedScreens deletes it at the start of the next queue run.
    if (m_keepClosedScreens) {
        m_closedScreens.push_back(screen);
        return;
    }
    screen->ReleaseScript();
    delete screen;
}

void CCore::CloseScreenFromScript()
{
    m_keepClosedScreens = true;
    DoCloseScreen();
    m_keepClosedScreens = false;
}

void CCore::ReleaseClosedScreens()
{
    std::vector<CScriptOwner*> closed;
    // The list is swapped out first, so a screen set aside while these are being released goes
    // into the new list and does not disturb the loop.
    closed.swap(m_closedScreens);
    for (CScriptOwner* screen : closed) {
        screen->ReleaseScript();
        delete screen;
    }
}

void CCore::DoCloseScreen()
{
    // With another screen underneath, closing only steps back to it and its interface. Screen mode
    // and the warp flag are left alone, since they are settled when the last screen closes.
    if (m_currentScreen && !m_screenStack.empty()) {
        DeleteScreen(m_currentScreen);
        const auto [screen, interface] = m_screenStack.back();
        m_screenStack.pop_back();
        m_currentScreen = screen;
        SetInterface(interface);
        return;
    }
    if (m_currentLevel)
        m_restoreWarpState = false;
    // The state is restored only when the flag is set and no level is current. The flag is down
    // afterwards in either case.
    if (m_restoreWarpState) {
        CScriptFunction::SetManager(&m_scriptManager);
        CScriptFunction::RestaureWarpState();
        m_restoreWarpState = false;
    }
    if (m_currentScreen) {
        DeleteScreen(m_currentScreen);
        m_currentScreen = nullptr;
    }
    m_screenMode = false;
    m_screenSuspended = false;
}

bool CCore::BuildMenu()
{
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->StopAllSounds();
    StartTransition(25);
    if (!m_menu)
        m_menu = std::make_unique<CMenu>();
    // An existing menu object is used again. If Create fails it is dropped, so a non-null m_menu
    // stands for a menu that was built, and its script is started only after that.
    if (!m_menu->Create("Menu", "scp\\BUILDMENU.scp", "", 100.0f)) {
        m_menu.reset();
        return false;
    }
    m_scriptManager.InitializeScript(m_menu->GetScriptId());
    return true;
}

// ---- Movies ----------------------------------------------------------------

bool CCore::PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char* subtitleFile, uint32_t colour)
{
    // The colour is sent as three decimal channels and its top byte is dropped: 0x00FF8000 becomes
    // 255, 128 and 0, at positions 6 to 8.
    Queue(kPlayVideo, {Text(file), std::to_string(x), std::to_string(y), std::to_string(width),
                       std::to_string(height), Text(subtitleFile), std::to_string((colour >> 16) & 0xFF),
                       std::to_string((colour >> 8) & 0xFF), std::to_string(colour & 0xFF)});
    return true;
}

void CCore::StopVideo() { Queue(kStopVideo); }

void CCore::RunPlayVideo(const std::vector<std::string>& arguments)
{
    OnVideoStarting();
    if (m_videoActive) {
        LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n");
        return;
    }
    if (m_interface)
        m_interface->StopDialog();
    // Only a movie started from the level itself, with no screen open, saves the warp state. The
    // same flag later makes StartVideoItem prefer the scene's script.
    if (m_currentLevel && !m_currentScreen) {
        m_currentLevel->SaveWarpState();
        if (m_saveManager)
            m_saveManager->GrabThumbnail();
        m_levelToDestroy.clear();
        m_restoreWarpState = true;
    }
    // The flag must be up before the start is tried, because RunStopVideo returns at once without
    // it and a failed movie would send no "End".
    m_videoActive = true;
    m_videoEnded = false;
    // A movie that does not start still ends, so a script waiting for its
    // "End" goes on.
    if (!StartVideoItem(arguments))
        RunStopVideo();
}

bool CCore::StartVideoItem(const std::vector<std::string>& arguments)
{
    std::string file = arguments[0];
    // The character is taken as unsigned because toupper is undefined for negative values, which
    // accented letters can have.
    std::ranges::transform(file, file.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const int32_t x = std::atoi(arguments[1].c_str());
    const int32_t y = std::atoi(arguments[2].c_str());
    int32_t width = std::atoi(arguments[3].c_str());
    int32_t height = std::atoi(arguments[4].c_str());
    // A size of -1 stands for the full width or height of the screen.
    if (width == -1)
        width = m_screenWidth;
    if (height == -1)
        height = m_screenHeight;
    // The background is made fully opaque: 255, 128 and 0 give 0xFFFF8000.
    const uint32_t background = 0xFF000000u | uint32_t(Colour(arguments[6])) << 16 |
                                uint32_t(Colour(arguments[7])) << 8 | uint32_t(Colour(arguments[8]));
    m_videoItem = new CVideoItem;
    CScene* scene = GetCurScene();
    // This id decides which script gets the "End" notice: the scene's if the warp state was saved,
    // else the interface's, else -1. It is set before Create, so a movie that fails there still
    // reports to the right script.
    m_videoItem->SetScriptId(m_restoreWarpState && scene ? scene->GetScriptId()
                             : m_interface               ? m_interface->GetScriptId()
                                                         : -1);
    EndTransition();
    bool created = false;
    try {
        created = m_videoItem->Create(file.c_str(), GetWindowHandle(), file.c_str(), float(x), float(y),
                                      float(width), float(height), true, true);
    } catch (const Ondrel::CMovieException&) {
        created = false;  // a movie that cannot be played
    }
    if (!created) {
        LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n");
        return false;
    }
    m_videoItem->SetBackgroundColor(background);
    const std::string& subtitles = arguments[5];
    if (!subtitles.empty() && m_mainInterface && m_mainInterface->HasSubtitles()) {
        m_videoItem->SetSubtitleBaseTime(m_subtitleBaseTime);
        m_videoItem->SetSubtitles(subtitles.c_str(), 1, nullptr, m_subtitleItem);
    }
    m_musicPausedForVideo = m_menu != nullptr;
    if (m_menu)
        m_menu->PauseSound("Music");
    return m_videoItem->Play();
}

void CCore::RunStopVideo()
{
    if (!m_videoActive)
        return;
    // The flag is lowered first, so a repeated stop finds nothing to do and "End" is posted once
    // per movie.
    m_videoActive = false;
    if (m_videoItem) {
        m_videoItem->Stop();
        // The notice needs the item's id and name, so it is posted before the item is deleted.
        m_scriptManager.PostActionNotify(m_videoItem->GetScriptId(), m_videoItem->GetName().c_str(), "End", 0, 0);
        delete m_videoItem;
        m_videoItem = nullptr;
        CScriptFunction::SetManager(&m_scriptManager);
        CScriptFunction::CenterMouse();
    }
    m_restoreWarpState = false;
    if (m_musicPausedForVideo && m_menu) {
        m_musicPausedForVideo = false;
        m_menu->ResumeSound("Music");
    }
    OnVideoStopped();
}

// Returns 1 when a movie has taken up this frame and 0 when none is active.
int32_t CCore::UpdateVideo()
{
    if (m_videoItem) {
        const int32_t state = m_videoItem->GetState();
        if (state == CVideoItem::kPlaying)
            m_videoActive = true;
        else if (state == CVideoItem::kEnded)
            m_videoEnded = true;
    }
    if (!m_videoActive)
        return 0;
    if (IsVideoSkipRequested("", true))
        m_videoEnded = true;
    if (m_videoEnded) {
        // StopVideo only queues the stop, so the item lives until the next queue run. Should that
        // stop be queued twice, RunStopVideo ignores the second.
        StopVideo();
        return 1;
    }
    if (!m_videoItem) {
        m_videoActive = false;
        return 1;
    }
    const int32_t now = StorePlayTime();
    if (m_ambianceDuringVideo)
        if (CDecor* decor = GetCurDecor())
            decor->UpdateSound();
    m_videoItem->Update(now);
    CDisplay::BeginScene();
    m_videoItem->OnPaint();
    // Both are tested again because painting may have ended the movie.
    if (m_videoItem && m_videoActive) {
        CDisplay::EndScene();
        Present();
    }
    return 1;
}

// ---- Display reset ---------------------------------------------------------

void CCore::ReleaseScreenSurfaces()
{
    if (m_currentScreen)
        m_currentScreen->ReleaseSurfaces();
    // RunOpenScreen puts no null screen on the stack, but the interface beside it can be null.
    for (const auto& [screen, interface] : m_screenStack) {
        screen->ReleaseSurfaces();
        if (interface)
            interface->ReleaseSurfaces();
    }
    if (m_saveManager)
        m_saveManager->ReleaseDeviceSurfaces();
    if (m_menu)
        m_menu->ReleaseSurfaces();
    if (m_interface)
        m_interface->ReleaseSurfaces();
}

void CCore::RestoreScreenSurfaces()
{
    if (m_interface)
        m_interface->RestoreSurfaces();
    if (m_currentScreen)
        m_currentScreen->RestoreSurfaces();
    for (const auto& [screen, interface] : m_screenStack) {
        screen->RestoreSurfaces();
        if (interface)
            interface->RestoreSurfaces();
    }
    if (m_menu)
        m_menu->RestoreSurfaces();
    if (m_saveManager)
        m_saveManager->RestoreDeviceSurfaces();
}

// Whatever holds surfaces lets go of them first and gets them back in the second half. The save
// falls between the two halves, and the load waits until the sprite library, message box and
// screens are restored.
void CCore::ResetDisplay()
{
    CSpwItem::FlushComp();
    ReleaseGlobalItems();
    if (m_transition)
        m_transition->ReleaseResources();
    if (m_sceneManager3D)
        m_sceneManager3D->ReleaseTextures();
    if (m_hardware)
        ReleaseCursorSurfaces();
    ReleaseScreenSurfaces();
    CMsgBox::ReleaseResources();
    ReleaseSprLib();
    if (m_currentLevel && m_saveManager)
        m_saveManager->Save(0, nullptr, 0);
    if (m_hardware)
        CreateCursorSurfaces();
    InitializeSprLib();
    CMsgBox::RestoreResources();
    RestoreScreenSurfaces();
    if (m_currentLevel && m_saveManager)
        m_saveManager->Load(-1, 0);
    if (m_mainInterface)
        SetUpCameras();
    if (m_sceneManager3D)
        m_sceneManager3D->RestoreTextures();
    if (m_transition)
        m_transition->RestoreResources();
    RestoreGlobalItems();
}
