#pragma once
#include "framework/DisplaySettings.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

class CTask;
class CWindowDevice;

// The main window: created and sized from the display settings, its window
// procedure fills the keyboard and mouse state from window messages and
// handles activation and closing; a scheduler task pumps its messages.
class CWindow {
public:
    CWindow() = default;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    virtual ~CWindow();

    // Creates the window, or re-styles and re-sizes it when it exists, and
    // makes it the current window.
    virtual void Create(const CDisplaySettings& settings, const std::string& name);
    // Called after the active flag has changed.
    virtual void OnActivate() {}
    virtual void Destroy();
    // The device that presents the window's picture; none here.
    virtual CWindowDevice* GetDevice() { return nullptr; }
    // One pump step: dispatches every waiting message; WM_QUIT ends the
    // program.
    virtual void Pump();
    virtual void OnDisplayChange(uintptr_t wParam, intptr_t lParam) {}
    // The default handling of a message.
    virtual intptr_t WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    static intptr_t StaticWindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);
    static CWindow* GetCurrent();
    // The task that pumps the current window, queued by Create.
    static CTask& GetPumpTask();

    bool IsActive() const { return m_active; }
    bool IsCreated() const { return m_created; }
    bool IsInCreation() const { return m_inCreation; }
    bool IsMinimized() const { return m_minimized; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsMessageInput() const { return m_messageInput; }
    const std::string& GetName() const { return m_name; }
    Platform::WindowHandle GetHandle() const { return m_handle; }
    // The client area in screen pixels.
    const Platform::ScreenRect& GetClientRect() const { return m_clientRect; }

protected:
    bool m_active = false;
    bool m_created = false;
    std::string m_name;
    bool m_inCreation = false;
    bool m_minimized = false;
    bool m_fullScreen = false;
    bool m_messageInput = false;
    Platform::WindowHandle m_handle = nullptr;
    Platform::ScreenRect m_clientRect;

private:
    void RefreshClientRect();
    void OnKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnMouseMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t OnWindowMessage(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
};
