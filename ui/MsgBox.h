#pragma once
#include <cstdint>
#include <string>

class CWidget;
class CWidgetContainer;

// Called with the button the player chose and the opener's two values.
using MsgBoxCallback = void (*)(int32_t button, int32_t value1, int32_t value2);

// The engine's shared message box: one widget tree for the whole program,
// which the current interface puts over its page while the box is open.
class CMsgBox {
public:
    // Open the box with a string-table text or a text of its own; the
    // callback gets the chosen button.
    static bool ShowById(int32_t owner, int32_t buttons, int32_t textId, float x, float y, MsgBoxCallback callback,
                         int32_t value1, int32_t value2);
    static bool ShowText(int32_t owner, int32_t buttons, const char* text, float x, float y, MsgBoxCallback callback,
                         int32_t value1, int32_t value2);
    // A widget event of the page while the box is open.
    static void OnButtonNotify(CWidget* widget, int32_t event, intptr_t value);
    // The root of the box's widgets; none until the box is first shown.
    static CWidgetContainer* GetRootWidget() { return s_root; }
    // Deletes the box's widgets.
    static void Destroy();
    // The core's mode frame updates and draws the box every frame, and the
    // display reset releases and restores its device resources.
    static void Update(int32_t milliseconds);
    static void Draw();
    static void ReleaseResources();
    static void RestoreResources();

    // The sprite file drawn behind every message box.
    static void SetBackgroundSprite(std::string file) { s_backgroundSprite = std::move(file); }
    static const std::string& GetBackgroundSprite() { return s_backgroundSprite; }

private:
    static CWidgetContainer* Root();

    static inline std::string s_backgroundSprite;
    static inline CWidgetContainer* s_root = nullptr;
};
