/*
 * Gives scripts their way into the core: a call goes straight to m_core, or first looks up
 * something the core holds, such as the current scene, interface or save manager. These can be
 * missing, so they are fetched again on each call, and a missing one gives a negative or empty
 * answer or makes the call do nothing. Level, movie, screen closing and display reset requests end
 * up in the core's command queue, so they return before the work is done. Items created here are
 * handed to the core only after their Create has succeeded.
 */
#include "core/CoreScriptLink.h"

#include "core/Core.h"
#include "core/InputRecorder.h"
#include "core/Interface.h"
#include "core/SaveManager.h"
#include "core/level/Scene.h"
#include "items/WarpItem.h"
#include "platform/FileWrite.h"
#include "platform/PathResolver.h"
#include "ui/Menu.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <algorithm>

namespace {

// Scripts get null instead of an empty name when there was no last decor or scene. The pointer
// leads into the string passed in, and the core rewrites its last names at each scene change, so
// it should be used at once.
const char* NameOrNone(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

std::optional<std::string> CCoreScriptLink::ExecuteCommand(const char* command, const char* argument)
{
    return m_core.ExecuteCommand(command, argument);
}

void CCoreScriptLink::ExitGame() { m_core.ExitGame(); }

uint32_t CCoreScriptLink::GetTime() { return m_core.GetTime(); }

// Scripts see the root the way data names are written.
std::string CCoreScriptLink::GetRootPath()
{
    std::string root = m_core.GetFileRoot();
    std::replace(root.begin(), root.end(), '/', '\\');
    // A root of data/game becomes data\game\, ready for a file name to be appended. An empty root
    // stays empty, since a lone backslash would point at the root of the drive.
    if (!root.empty() && root.back() != '\\')
        root += '\\';
    return root;
}

bool CCoreScriptLink::ReloadInterface()
{
    // Reloading concerns the main interface, while InterfaceCommand goes to the current one, which
    // an open screen may have replaced.
    CInterface* page = m_core.GetMainInterface();
    return page && page->Reload();
}

void CCoreScriptLink::InterfaceCommand(const char* command, const char* argument)
{
    if (CInterface* page = m_core.GetInterface())
        page->ExecuteCommand(command, argument);
}

void CCoreScriptLink::CreateCaptureTool() { m_core.ReInit(); }

bool CCoreScriptLink::GetSectionMemoVar(const char* section, const char* key, std::string& value)
{
    return m_core.GetSectionMemoVar(section, key, value);
}

bool CCoreScriptLink::SetSectionMemoVar(const char* section, const char* key, const char* value)
{
    return m_core.SetSectionMemoVar(section, key, value);
}

float CCoreScriptLink::GetMouseX() { return m_core.GetCursorX(); }

float CCoreScriptLink::GetMouseY() { return m_core.GetCursorY(); }

uint16_t CCoreScriptLink::GetScreenWidth() { return m_core.GetScreenWidth(); }

uint16_t CCoreScriptLink::GetScreenHeight() { return m_core.GetScreenHeight(); }

void CCoreScriptLink::CenterView(bool on) { m_core.CenterView(on); }

bool CCoreScriptLink::Cursor(int32_t index, const char* spriteFile) { return m_core.Cursor(index, spriteFile); }

void CCoreScriptLink::ReleaseCursor() { m_core.ReleaseCursor(); }

void CCoreScriptLink::ShowCursor(bool show) { m_core.ShowCursor(show); }

bool CCoreScriptLink::HasInterface() { return m_core.GetInterface() != nullptr; }

int32_t CCoreScriptLink::GetInterfaceScriptId()
{
    // -1 stands for no script, as it does for a movie that has neither scene nor interface.
    return m_core.GetMainInterface() ? m_core.GetMainInterface()->GetScriptId() : -1;
}

const char* CCoreScriptLink::GetLastDecorName() { return NameOrNone(m_core.GetLastDecorName()); }

const char* CCoreScriptLink::GetLastSceneName() { return NameOrNone(m_core.GetLastSceneName()); }

const char* CCoreScriptLink::GetLastDecorShortCut() { return NameOrNone(m_core.GetLastDecorShortName()); }

// The result says that the request was queued. The level is not there yet when the script goes on.
bool CCoreScriptLink::LoadLevel(const char* file) { return m_core.LoadLevel(file); }

void CCoreScriptLink::SetStateLevel(const char* level, const char* decor, const char* scene, const char* view)
{
    m_core.SetStateLevel(level, decor, scene, view);
}

void CCoreScriptLink::DestroyLevel(const char* level) { m_core.DestroyLevel(level); }

void CCoreScriptLink::DestroyAllLevels() { m_core.DestroyAllLevels(); }

void CCoreScriptLink::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fov)
{
    m_core.SetCurCamera(rotation, position, fov);
}

bool CCoreScriptLink::HasCurScene() { return m_core.GetCurScene() != nullptr; }

bool CCoreScriptLink::HasPanorama()
{
    const CScene* scene = m_core.GetCurScene();
    // The cast also gives null for a scene without a background, so only a CWarpItem background
    // counts.
    return scene && dynamic_cast<const CWarpItem*>(scene->GetBackground());
}

bool CCoreScriptLink::FindItemFrame(const char* name, CFrame& frame)
{
    const auto* item = dynamic_cast<C3DItem*>(m_core.FindItem(name));
    // The item may be missing or not be a C3DItem. In both cases frame keeps the value it had.
    if (!item)
        return false;
    frame = item->GetFrame();
    return true;
}

void CCoreScriptLink::SetSubtitleBaseTime(float time) { m_core.SetSubtitleBaseTime(time); }

void CCoreScriptLink::SetAmbianceDuringVideo(bool on) { m_core.SetAmbianceDuringVideo(on); }

bool CCoreScriptLink::IsVideoPlaying() { return m_core.IsVideoPlaying(); }

bool CCoreScriptLink::IsTransitionRunning() { return m_core.IsTransitionRunning(); }

bool CCoreScriptLink::IsRenderHardware() { return m_core.IsRenderHardware(); }

void CCoreScriptLink::SetGameVersion(int32_t major, int32_t minor, int32_t patch)
{
    m_core.SetGameVersion(major, minor, patch);
}

void CCoreScriptLink::GetGameVersion(int32_t& major, int32_t& minor, int32_t& patch)
{
    m_core.GetGameVersion(major, minor, patch);
}

void CCoreScriptLink::StartTransition(int32_t id) { m_core.StartTransition(id); }

// The null check here also covers CreateSprItem, which looks its name up through this method.
CItem* CCoreScriptLink::FindItem(const char* name) { return name ? m_core.FindItem(name) : nullptr; }

CFixedView3DItem* CCoreScriptLink::GetCurView3D()
{
    CScene* scene = m_core.GetCurScene();
    // Null means no scene, no background item, or a background of another kind.
    return scene ? dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem()) : nullptr;
}

bool CCoreScriptLink::AddSpwInstance(CItem* item)
{
    CScene* scene = m_core.GetCurScene();
    // Both are checked before anything is registered, so on false neither the core nor the scene
    // knows the item and it is still the caller's. On success it is entered in both.
    if (!scene || !item)
        return false;
    m_core.AddItem(item);
    scene->AddSpwItem(item);
    return true;
}

// A null item gives false without reaching the core, the same answer as for an item that could not
// be destroyed.
bool CCoreScriptLink::DestroyItem(CItem* item) { return item && m_core.DestroyItem(item); }

bool CCoreScriptLink::DestroyItemByName(const char* name) { return name && m_core.DestroyItemByName(name); }

CItemScene* CCoreScriptLink::GetCurItemScene() { return m_core.GetCurScene(); }

void CCoreScriptLink::ResetIgnoredItemsList() { m_core.ResetIgnoredItemsList(); }

void CCoreScriptLink::AddIgnoredItem(const char* name)
{
    if (name)
        m_core.AddIgnoredItem(name);
}

void CCoreScriptLink::RemoveIgnoredItem(const char* name)
{
    if (name)
        m_core.RemoveIgnoredItem(name);
}

bool CCoreScriptLink::IsIgnoredItem(const char* name) { return name && m_core.IsIgnoredItem(name); }

void CCoreScriptLink::ResetFocus() { m_core.SetResetFocus(true); }

void CCoreScriptLink::SetStateTransition(int32_t state) { m_core.SetStateTransition(state); }

void CCoreScriptLink::PlayVideo(const char* file, int32_t x, int32_t y, int32_t width, int32_t height,
                                const char* subtitleFile, uint32_t colour)
{
    // The result is dropped because it only says that the movie was queued. A script learns of the
    // end through the "End" notice.
    m_core.PlayVideo(file, x, y, width, height, subtitleFile, colour);
}

void CCoreScriptLink::SkipFlips(int32_t count) { m_core.SkipFlips(count); }

bool CCoreScriptLink::IsDevMode() { return m_core.IsDevMode(); }

bool CCoreScriptLink::IsDemoMode() { return m_core.IsDemoMode(); }

void CCoreScriptLink::RequestResetDisplay() { m_core.RequestResetDisplay(); }

const char* CCoreScriptLink::GetCurScreenName()
{
    const CScriptOwner* screen = m_core.GetCurScreen();
    return screen ? screen->GetName().c_str() : nullptr;
}

bool CCoreScriptLink::GetScreenInterfaceScriptId(int32_t& id)
{
    const CInterface* interface = m_core.GetInterface();
    // Both a screen and an interface are needed. Otherwise id is left as it was, so it may be read
    // only after true.
    if (!m_core.GetCurScreen() || !interface)
        return false;
    id = interface->GetScriptId();
    return true;
}

void CCoreScriptLink::SetMenuShown(bool shown)
{
    // The two modes are switched together, just as RunOpenScreen clears both when a screen opens.
    m_core.SetMenuMode(shown);
    m_core.SetMenuCursorMode(shown);
}

void CCoreScriptLink::CreateInterface(const char* name) { m_core.CreateInterface(name); }

// The current screen is asked to close at once, but it is deleted only when the queue runs, so a
// script of that screen can finish its call.
void CCoreScriptLink::CloseScreen() { m_core.CloseScreen(); }

bool CCoreScriptLink::AddItem(CItem* item) { return m_core.AddItem(item); }

Ondrel::CSurface* CCoreScriptLink::GetFrameSurface() { return m_core.GetFrameSurface(); }

CItem* CCoreScriptLink::CreateTextItem(const char* name, int32_t stringId, int32_t font, float x, float y,
                                       float width, float height, uint32_t colour, int32_t horizontalAlign,
                                       int32_t verticalAlign)
{
    // An id of -1 makes an item with empty text and skips the string lookup.
    const std::string text = stringId == -1 ? std::string() : m_core.GetStringManager().GetString(uint32_t(stringId));
    auto* item = new CTxtItem;
    // The range is tested before the cast, because 256 would wrap round to font 0. A font out of
    // range skips Create altogether, and the item is deleted here since the core does not have it
    // yet.
    if (font < 0 || font > 255 ||
        !item->Create(name, text.c_str(), uint8_t(font), &colour, x, y, horizontalAlign, verticalAlign, width,
                      height)) {
        delete item;
        return nullptr;
    }
    m_core.AddItem(item);
    return item;
}

CItem* CCoreScriptLink::CreateSprItem(const char* name, const char* file, int32_t framePeriod, float x, float y)
{
    // A name is created once: an existing item is returned as it is, and the file, period and
    // position given are ignored. It can be an item of another type with the same name.
    if (CItem* found = FindItem(name))
        return found;
    const CInterface* interface = m_core.GetInterface();
    // The item is given the size of the current interface, or 640 by 480 when there is none.
    const int32_t width = interface ? int32_t(interface->GetWidth()) : 640;
    const int32_t height = interface ? int32_t(interface->GetHeight()) : 480;
    auto* item = new CSprItem;
    if (!item->Create(name, file, framePeriod, x, y, width, height, 0, false)) {
        delete item;
        return nullptr;
    }
    m_core.AddItem(item);
    return item;
}

void CCoreScriptLink::PlaySequence(const char* file)
{
    if (CInputRecorder* recorder = m_core.GetInputRecorder())
        recorder->PlaySequence(file);
}

bool CCoreScriptLink::IsSequenceRunning()
{
    const CInputRecorder* recorder = m_core.GetInputRecorder();
    return recorder && recorder->IsReplaying();
}

void CCoreScriptLink::ClearSaveVariables()
{
    if (CSaveManager* saves = m_core.GetSaveManager())
        saves->ClearVariables();
}

// Sounds.

CSoundManagerEx* CCoreScriptLink::GetSoundManager() { return m_core.GetSoundManager(); }

void CCoreScriptLink::SetVolumeSfx(int32_t volume) { m_core.SetVolumeSfx(volume); }

void CCoreScriptLink::SetVolumeSfx3d(int32_t volume) { m_core.SetVolumeSfx3d(volume); }

void CCoreScriptLink::SetVolumeVoice(int32_t volume) { m_core.SetVolumeVoice(volume); }

void CCoreScriptLink::SetVolumeAmbient(int32_t volume) { m_core.SetVolumeAmbient(volume); }

CScreen* CCoreScriptLink::GetMenuScreen() { return m_core.GetMenu(); }

// Saved games.

bool CCoreScriptLink::HasSaveManager() { return m_core.GetSaveManager() != nullptr; }

bool CCoreScriptLink::SaveGame(int32_t slot, const char* name, int32_t userData)
{
    CSaveManager* saves = m_core.GetSaveManager();
    // A missing save manager and a failed save both give false; HasSaveManager tells them apart.
    return saves && saves->Save(slot, name, userData);
}

bool CCoreScriptLink::LoadGame(int32_t slot, int32_t userData)
{
    CSaveManager* saves = m_core.GetSaveManager();
    return saves && saves->Load(slot, userData);
}

bool CCoreScriptLink::ReadSaveHeader(int32_t slot)
{
    CSaveManager* saves = m_core.GetSaveManager();
    return saves && saves->ReadHeader(slot);
}

bool CCoreScriptLink::IsSaveSlotEmpty(int32_t slot)
{
    CSaveManager* saves = m_core.GetSaveManager();
    // Without a save manager the slot counts as empty, so the answer here is true where the other
    // calls give false.
    return !saves || saves->IsSlotEmpty(slot);
}

std::optional<std::string> CCoreScriptLink::GetSaveText(int32_t index)
{
    const CSaveManager* saves = m_core.GetSaveManager();
    // The index must lie within the list of slot names: with three names, 0 to 2 are accepted and
    // 3 gives no text. The sign is tested before the cast to size_t.
    if (!saves || index < 0 || size_t(index) >= saves->GetSlotNames().size())
        return std::nullopt;
    return saves->GetSaveText(index);
}

bool CCoreScriptLink::GetSaveUserdata(int32_t index, int32_t& userData)
{
    CSaveManager* saves = m_core.GetSaveManager();
    return saves && saves->GetUserdata(index, userData);
}

std::string CCoreScriptLink::GetSaveDate()
{
    CSaveManager* saves = m_core.GetSaveManager();
    // An empty text is returned when there is no save manager to ask.
    return saves ? saves->DateString() : std::string();
}

bool CCoreScriptLink::GrabSaveThumbnail()
{
    CSaveManager* saves = m_core.GetSaveManager();
    return saves && saves->GrabThumbnail();
}

void CCoreScriptLink::ListSaves(const char* profile)
{
    // The list is refreshed inside the save manager and nothing is returned, so scripts read the
    // entries afterwards through calls such as GetSaveText.
    if (CSaveManager* saves = m_core.GetSaveManager())
        saves->Enumerate(profile);
}

bool CCoreScriptLink::AddSaveVariable(const char* name, int32_t type)
{
    CSaveManager* saves = m_core.GetSaveManager();
    return saves && name && saves->AddVariable(name, type);
}

bool CCoreScriptLink::IsLooseDataFile(const char* name)
{
    // The name is looked up under the core's file root. A null name or one that does not resolve
    // gives no path, and a resolved path must still exist as a file of its own to count.
    const std::optional<std::string> path = name ? Platform::ResolvePath(m_core.GetFileRoot(), name) : std::nullopt;
    return path && Platform::FileExists(*path);
}
