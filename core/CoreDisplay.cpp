// The core's display and window.
#include "core/Core.h"

#include "framework/Direct3DWindow.h"
#include "framework/Display.h"
#include "platform/Window.h"
#include "ui/Draw2D.h"

// Ties the core to the display and its window: it starts the display or changes its mode, keeps
// hold of the frame and depth surfaces, hooks the window procedure and owns the cursor surfaces.
// StartDisplay chooses between a mode change and a first start by m_displayStarted, which it reads
// but does not set. ReleaseFrameSurfaces takes this down again, while the cursor surfaces have a
// release of their own.
bool CCore::StartDisplay()
{
    CDisplaySettings settings;
    settings.flags = m_fullScreen ? CDisplaySettings::kFullScreen : 0;
    settings.width = m_screenWidth;
    settings.height = m_screenHeight;
    settings.backBufferFormat = m_screenFormat;
    settings.depthStencilFormat = CPixelFormat::kD24S8;
    if (m_displayStarted)
        CDisplay::SetMode(settings);
    else
        CDisplay::Initialize(settings);
    // Attached after either path, so that the core follows the render target and depth buffer the
    // display has now.
    m_frameSurface.Attach(CDisplay::GetRenderTarget(0));
    m_depthSurface.Attach(CDisplay::GetDepthStencil());
    return true;
}

void CCore::SetDisplayTransforms() { SetPixelProjection(); }

void CCore::SubclassWindow()
{
    // A second call would overwrite the saved procedure with WindowProc itself, and
    // ReleaseFrameSurfaces could no longer restore the real one.
    if (m_previousWindowProc)
        return;
    m_previousWindowProc = Platform::SetWindowProcedure(CDisplay::GetWindowHandle(), &CCore::WindowProc);
}

void CCore::HideSystemCursor() { Platform::ShowCursor(false); }

void CCore::ClearScreen()
{
    const uint32_t black = 0;
    // The 3 joins the target bit 1 and the depth bit 2; depth is reset to 1.0, the far end.
    CDisplay::Clear(3, &black, 1.0f, 0);
}

void* CCore::GetWindowHandle() const { return CDisplay::GetWindowHandle(); }

void CCore::SetWindowCaption(const char* caption)
{
    if (Platform::WindowHandle window = CDisplay::GetWindowHandle())
        Platform::SetWindowCaption(window, caption);
}

// The window calls it whenever it takes its input devices back.
void CCore::InstallDisplayLostCallback()
{
    // The callback captures this, so it must be removed before the core goes away.
    CDirect3DWindow::SetActivationCallback([this](void*) { OnDisplayLost(); }, GetFrameSurface());
}

void CCore::RemoveDisplayLostCallback() { CDirect3DWindow::SetActivationCallback(nullptr, nullptr); }

bool CCore::CreateCursorSurfaces()
{
    static constexpr int32_t kSizes[] = {256, 128, 64, 32, 16};
    for (size_t i = 0; i < m_cursorSurfaces.size(); ++i)
        m_cursorSurfaces[i].surface.Create(kSizes[i], kSizes[i], m_cursorFormat, 0x41);
    m_screenCopy.Create(m_screenWidth, m_screenHeight, CPixelFormat::kX8R8G8B8);
    return true;
}

// Walks from the smallest surface up and takes the first that is wide enough and has a texture: 40
// gives the 64 surface, and more than 256 gives null.
Ondrel::CDirectDrawSurface* CCore::GetCursorSurface(int32_t size)
{
    // The surfaces run from the largest to the smallest.
    for (auto cursor = m_cursorSurfaces.rbegin(); cursor != m_cursorSurfaces.rend(); ++cursor)
        if (cursor->surface.width >= size && cursor->surface.Texture())
            return &cursor->surface;
    return nullptr;
}

Ondrel::CSurface* CCore::GetTextSurface() { return m_screenCopy.bits ? &m_screenCopy : nullptr; }

void CCore::ReleaseCursorSurfaces()
{
    for (CursorSurface& cursor : m_cursorSurfaces)
        cursor.surface.ReleaseResources();
    m_screenCopy.Release();
}

// The display started by Create goes with the core.
void CCore::ReleaseFrameSurfaces()
{
    if (!m_displayStarted)
        return;
    // The old procedure goes back while the display can still name its window, so this comes
    // before Shutdown.
    if (m_previousWindowProc)
        Platform::SetWindowProcedure(CDisplay::GetWindowHandle(), m_previousWindowProc);
    m_previousWindowProc = nullptr;
    m_frameSurface.Attach(nullptr);
    m_depthSurface.Attach(nullptr);
    CDisplay::Shutdown();
    m_displayStarted = false;
    m_displayActive = false;
}
