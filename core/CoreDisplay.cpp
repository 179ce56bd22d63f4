// The core's display and window. Until the window and the device start-up
// are built, the display runs on a device that records what it is sent.
#include "core/Core.h"

#include "engine3d/Matrix4.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "framework/Direct3DWindow.h"
#include "framework/Window.h"
#include "platform/Window.h"

namespace {

std::unique_ptr<CRecordingDevice>& Device()
{
    static std::unique_ptr<CRecordingDevice> device;
    return device;
}

}  // namespace

bool CCore::StartDisplay()
{
    CDisplay::AttachDevice(nullptr, 0, 0);
    Device() = std::make_unique<CRecordingDevice>(8, m_screenWidth, m_screenHeight);
    CDisplay::AttachDevice(Device().get(), m_screenWidth, m_screenHeight);
    return true;
}

void CCore::SetDisplayTransforms()
{
    CMatrix4 projection;
    projection.SetProjection(0.0f, 0.0f, m_screenWidth, m_screenHeight, 0.0f, 1.0f,
                             CMatrix4::kDepthZeroToOne | CMatrix4::kOrthographic);
    CDisplay::SetTransform(1, projection);
    CDisplay::SetTransform(2, CMatrix4());
    CDisplay::SetTransform(0, CMatrix4());
}

void CCore::SubclassWindow() {}

void CCore::HideSystemCursor() { Platform::ShowCursor(false); }

void CCore::ClearScreen()
{
    const uint32_t black = 0;
    CDisplay::Clear(3, &black, 1.0f, 0);
}

void* CCore::GetWindowHandle() const
{
    const CWindow* window = CWindow::GetCurrent();
    return window ? window->GetHandle() : nullptr;
}

void CCore::SetWindowCaption(const char* caption)
{
    if (const CWindow* window = CWindow::GetCurrent())
        Platform::SetWindowCaption(window->GetHandle(), caption);
}

// The window calls it whenever it takes its input devices back.
void CCore::InstallDisplayLostCallback()
{
    CDirect3DWindow::SetActivationCallback([this](void*) { OnDisplayLost(); }, GetFrameSurface());
}

void CCore::RemoveDisplayLostCallback() { CDirect3DWindow::SetActivationCallback(nullptr, nullptr); }

bool CCore::CreateCursorSurfaces() { return true; }

void CCore::ReleaseCursorSurfaces() {}

void CCore::ReleaseFrameSurfaces()
{
    if (!m_displayStarted)
        return;
    CDisplay::AttachDevice(nullptr, 0, 0);
    Device().reset();
    m_displayStarted = false;
    m_displayActive = false;
}

Ondrel::CSurface* CCore::GetFrameSurface() const { return nullptr; }
