/*
 * Supplies the gallery page to the script screen, clears colour and depth before drawing, and
 * forwards surface loss and recovery to the interface in m_previous, when there is one.
 */
#include "game/GalleryManager.h"

#include "core/Interface.h"
#include "framework/Display.h"
#include "game/GalleryInterface.h"

CGalleryManager::CGalleryManager() : CScriptScreen("GalleryManager", kScript, kPageScript) {}

CInterface* CGalleryManager::MakePage() { return new CGalleryInterface(); }

// The unchecked cast relies on MakePage creating exactly this type.
CGalleryInterface* CGalleryManager::GetGalleryPage() const { return static_cast<CGalleryInterface*>(GetPage()); }

void CGalleryManager::Draw()
{
    constexpr uint32_t kClearTarget = 1;
    constexpr uint32_t kClearDepth = 2;
    const uint32_t black = 0xFF000000;
    CDisplay::Clear(kClearTarget | kClearDepth, &black, 1.0f, 0);
}

void CGalleryManager::ReleaseSurfaces()
{
    if (m_previous)
        m_previous->ReleaseSurfaces();
}

void CGalleryManager::RestoreSurfaces()
{
    if (m_previous)
        m_previous->RestoreSurfaces();
}
