// The core's smaller services: global and ignored items, sound managers, the
// mask, message boxes, printing, the capture tool and random numbers.
#include "core/Core.h"

#include "core/Interface.h"
#include "core/level/Scene.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "items/Item.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"
#include "tools/CaptureTool.h"
#include "tools/PrintManager.h"
#include "ui/Draw2D.h"
#include "ui/MsgBox.h"
#include "ui/TgaItem.h"

#include <algorithm>
#include <new>
#include <strings.h>

namespace {

// The float nearest 1 / 32767, just below it: the largest rand value times n
// stays under n.
constexpr float kRandomScale = 3.0518509e-05f;

// Fills the callback argument of both message box calls and drops the answer; the script id
// travels to the box as a separate argument.
void IgnoreMessageBoxAnswer(int32_t, int32_t, int32_t) {}

}  // namespace

// ---- Global items ----------------------------------------------------------

bool CCore::AddItem(CItem* item)
{
    // Takes ownership, since the destroy functions delete what they find here. The item must not
    // be null or already listed: destroying removes one entry, and a second would point at freed
    // memory.
    m_globalItems.push_back(item);
    return true;
}

bool CCore::DestroyItem(CItem* item)
{
    // Compares addresses without reading the item, so null or an item that is not global answers
    // false and is left undeleted.
    const auto found = std::find(m_globalItems.begin(), m_globalItems.end(), item);
    if (found == m_globalItems.end())
        return false;
    // The entry goes before the object, so the list no longer offers the item while its destructor
    // runs.
    m_globalItems.erase(found);
    delete item;
    return true;
}

bool CCore::DestroyItemByName(const char* name)
{
    if (!name)
        return false;
    // This comparison respects case, while FindGlobalItem ignores it: "mask" finds an item named
    // "Mask" but does not destroy it. If several share a name, the first in the list goes.
    const auto found = std::find_if(m_globalItems.begin(), m_globalItems.end(),
                                    [name](const CItem* item) { return item->GetName() == name; });
    if (found == m_globalItems.end())
        return false;
    // The pointer is copied out because erasing makes the iterator unusable.
    CItem* item = *found;
    m_globalItems.erase(found);
    delete item;
    return true;
}

// A script's nil reaches here as no name, which no item has.
CItem* CCore::FindGlobalItem(const char* name) const
{
    if (!name)
        return nullptr;
    const auto found = std::find_if(m_globalItems.begin(), m_globalItems.end(), [name](const CItem* item) {
        return strcasecmp(item->GetName().c_str(), name) == 0;
    });
    return found == m_globalItems.end() ? nullptr : *found;
}

CItem* CCore::FindItem(const char* name) const
{
    // Global items win over scene items of the same name.
    if (CItem* item = FindGlobalItem(name))
        return item;
    return FindSceneItem(name);
}

// ---- Ignored items ---------------------------------------------------------

bool CCore::IsIgnoredItem(const char* name) const { return m_ignoredItems.contains(name); }

void CCore::ResetIgnoredItemsList() { m_ignoredItems.clear(); }

void CCore::AddIgnoredItem(const char* name)
{
    // A name that is already ignored changes nothing, so it must not cause another refresh.
    if (!m_ignoredItems.insert(name).second)
        return;
    // Only an item found in the scene makes the refresh necessary.
    if (FindSceneItem(name))
        m_sceneRefreshRequested = true;
}

void CCore::RemoveIgnoredItem(const char* name)
{
    if (m_ignoredItems.erase(name) == 0)
        return;
    // The mirror case: the item is absent from the current scene and may have to come back.
    // Without a scene there is nothing to refresh.
    if (GetCurScene() && !FindSceneItem(name))
        m_sceneRefreshRequested = true;
}

// ---- Sound managers --------------------------------------------------------

void CCore::RegisterSoundManager(CSoundManagerEx* manager) { m_soundManagers.insert(manager); }

bool CCore::UnRegisterSoundManager(CSoundManagerEx* manager)
{
    // Erasing answers the number removed, so 0 means the manager was never registered or has
    // already been taken out.
    if (m_soundManagers.erase(manager) == 0) {
        LogMessage("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n");
        return false;
    }
    return true;
}

bool CCore::IsSoundManagerRegistered(CSoundManagerEx* manager) const { return m_soundManagers.contains(manager); }

void CCore::SetVolumeSfx(int32_t volume)
{
    // Reaches the managers registered at this moment. Nothing here stores the volume for one that
    // registers later, and the three functions below work the same way.
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->SetSfxVolume(volume);
}

void CCore::SetVolumeVoice(int32_t volume)
{
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->SetVoiceVolume(volume);
}

void CCore::SetVolumeAmbient(int32_t volume)
{
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->SetAmbientVolume(volume);
}

void CCore::SetVolumeSfx3d(int32_t volume)
{
    for (CSoundManagerEx* manager : m_soundManagers)
        manager->SetSfx3dVolume(volume);
}

// ---- Mask ------------------------------------------------------------------

bool CCore::CreateMask(const char* pictureFile)
{
    // The old mask goes first, so a failure below does not leave the previous picture up.
    DestroyMask();
    // The nothrow form answers null when memory runs out, which is what the test below relies on;
    // plain new would throw instead.
    m_mask.reset(new (std::nothrow) CTgaItem);
    if (!m_mask) {
        LogMessage("Erreur( CCore \\ CreateMask ) : Erreur allocation tga !\n");
        return false;
    }
    const uint32_t keyColour = 0xFFFF00FF;
    if (!m_mask->Create("Mask", pictureFile, GetFrameSurface(), 0, 0, keyColour)) {
        LogMessage("Erreur( CCore \\ CreateMask ) : Erreur creation tga !\n");
        return false;
    }
    return true;
}

void CCore::DestroyMask()
{
    if (!m_mask)
        return;
    // The item's own Release has to run while the object still exists; the smart pointer's reset
    // then deletes it.
    m_mask->Release();
    m_mask.reset();
}

// ---- Message boxes ---------------------------------------------------------

bool CCore::ShowMessageHBox(const char* spriteFile, int32_t textId, bool flag1, bool flag2, int32_t scriptId)
{
    // With no file, the background set for an earlier box stays in use.
    if (spriteFile)
        CMsgBox::SetBackgroundSprite(spriteFile);
    // The two flags become one: only true with true passes true. Without an interface no box
    // appears, yet the function still answers true.
    if (m_interface)
        m_interface->ShowMessageHBox(1, flag1 && flag2, textId, 0.65f, 0.2f, IgnoreMessageBoxAnswer, 0, scriptId);
    return true;
}

bool CCore::ShowMessageTBox(const char* spriteFile, const char* text, bool flag1, bool flag2, int32_t scriptId)
{
    if (spriteFile)
        CMsgBox::SetBackgroundSprite(spriteFile);
    if (m_interface)
        m_interface->ShowMessageTBox(1, flag1 && flag2, text, 0.65f, 0.2f, IgnoreMessageBoxAnswer, 0, scriptId);
    return true;
}

void CCore::CloseMessageBox()
{
    if (m_interface)
        m_interface->CloseMessageBox();
}

// ---- Print manager and capture tool ----------------------------------------

bool CCore::BuildPrintManager()
{
    // Frees the old manager before making the new one, so pointers to it die here even if the
    // build then fails.
    DestroyPrintManager();
    // A factory, when set, supplies the manager in place of the standard class. It may answer
    // null, which the shared test below catches.
    if (m_printManagerFactory)
        m_printManager = m_printManagerFactory();
    else
        m_printManager.reset(new (std::nothrow) CPrintManager);
    if (!m_printManager) {
        LogMessage("Erreur( CCore \\ BuildPrintManager ) : Erreur allocation gestionaire d'impression !\n");
        return false;
    }
    // This Reset is the manager's own method, called through the arrow. The pointer's reset would
    // delete the manager instead.
    if (!m_printManager->Reset()) {
        LogMessage("Erreur( CCore \\ BuildPrintManager ) : Erreur creation gestionaire d'impression !\n");
        return false;
    }
    return true;
}

void CCore::DestroyPrintManager() { m_printManager.reset(); }

void CCore::CreateCaptureTool()
{
    // Destroys the old tool before the new one is built, so the two never exist together.
    m_captureTool.reset();
    m_captureTool = std::make_unique<CCaptureTool>(m_screenWidth, m_screenHeight, true);
    m_captureTool->ReadConfig();
    m_captureToolRunning = true;
}

void CCore::DestroyCaptureTool()
{
    m_captureTool.reset();
    m_captureToolRunning = false;
}

// ---- Random numbers --------------------------------------------------------

int32_t CCore::Random(int32_t n)
{
    // Works in double so that the product is not rounded up to n. For n = 10 a raw value of 16384
    // scales to about 0.50002, then 5.0002, and is cut to 5. A positive n gives 0 to n - 1, and 0
    // gives 0.
    const double scaled = static_cast<double>(Platform::Random()) * static_cast<double>(kRandomScale);
    return static_cast<int32_t>(scaled * n);
}

// ---- Drawing callback of text items ----------------------------------------

void DrawFilledRect(void*, const CViewport& rect, const uint32_t& colour)
{
    // Saves the render states changed below; the matching PopStates must be reached on every path,
    // or later drawing inherits them.
    CDisplay::PushStates(false);
    CDisplay::SetCullMode(0);
    CDisplay::SetDepthTest(0);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor::FromARGB(colour));
    CDisplay::SetBlendEnable(true);
    CDisplay::SetBlendFunc(7, 0, 9);
    // No texture may stay bound, or its picture could mix into the plain colour.
    CDisplay::SetTexture(0, nullptr);
    DrawRectangle(rect, colour, true);
    CDisplay::PopStates();
}
