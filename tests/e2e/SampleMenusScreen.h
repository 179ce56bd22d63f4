#pragma once
// The game's menu ("Menus") of the running sample game, opened from the
// workshop and played with replayed clicks, and what the screen shows of its
// buttons and their labels.
#include "game/AtelierInterface.h"
#include "tests/e2e/SampleHall.h"
#include "ui/MediaViewer2Interface.h"
#include "ui/WidgetContainer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A rectangle of screen pixels, right and bottom excluded.
struct ScreenRect {
    int32_t left, top, right, bottom;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A replayed left click on a widget, at the fraction across of its width
// and the middle of its height.
inline void ReplayClickOn(CAdventureCore& core, const CWidget& widget, float across = 0.5f)
{
    GetMouse().SetPosition(int32_t((widget.GetX() + widget.GetWidth() * across) * core.GetScreenWidth()),
                           int32_t((widget.GetY() + widget.GetHeight() / 2) * core.GetScreenHeight()));
    ReplayLeftClick(core);
}

class SampleMenusScreen : public SampleHallOnAHandClock {
protected:
    static constexpr const char* kMenusScript = "SCP\\Interface\\Menus.scp";
    static constexpr uint32_t kMainPage = 1;
    static constexpr uint32_t kSavePage = 2;
    static constexpr uint32_t kOptionsPage = 4;

    CMediaViewer2Interface* Menus() const
    {
        const CScriptOwner* screen = m_core->GetCurScreen();
        if (!screen || screen->GetScriptFile() != kMenusScript)
            return nullptr;
        return dynamic_cast<CMediaViewer2Interface*>(m_core->GetInterface());
    }
    CAtelierInterface* Workshop() const { return dynamic_cast<CAtelierInterface*>(m_core->GetInterface()); }
    bool ShowsMenusPage(uint32_t page) const
    {
        return Menus() && Menus()->GetCurrentPage() == page && !m_core->IsTransitionRunning();
    }
    // Waits for the replay before to end and the screen to settle.
    bool Settle()
    {
        return RunUntil(
            [this] { return !m_core->IsTransitionRunning() && !m_core->GetInputRecorder()->IsReplaying(); });
    }
    // The current page's widget of that name, or null.
    const CWidget* Named(const char* name) const { return NamedWidget(*m_core, name); }
    // A replayed left click on the middle of a widget, at the fraction
    // across of its width.
    bool ClickOn(const char* name, float across = 0.5f)
    {
        const CWidget* widget = Settle() ? Named(name) : nullptr;
        if (!widget)
            return false;
        ReplayClickOn(*m_core, *widget, across);
        return true;
    }
    // A right click opens the workshop.
    bool OpenTheWorkshop()
    {
        if (!Settle())
            return false;
        GetMouse().SetPosition(512, 384);
        ReplayRightClick(*m_core);
        return RunUntil([this] { return Workshop() != nullptr && !m_core->IsTransitionRunning(); }) && Settle();
    }
    // The workshop's "Menu" button opens the menu over it (the frame of the
    // object in hand covers the button's left part).
    bool OpenMenusFromTheWorkshop()
    {
        return ClickOn("Menu", 0.85f) && RunUntil([this] { return ShowsMenusPage(kMainPage); }) && Settle();
    }
    bool ShowMenusPage(const char* button, uint32_t page)
    {
        return ClickOn(button) && RunUntil([this, page] { return ShowsMenusPage(page); }) && Settle();
    }
    std::string Profile(const char* key) const { return m_core->ExecuteCommand("GetProfileVar", key).value_or(""); }

    // Where a widget of the current interface's root lies on the screen.
    ScreenRect RectOf(const CWidget& widget) const
    {
        const float width = m_core->GetScreenWidth(), height = m_core->GetScreenHeight();
        return {int32_t(widget.GetX() * width + 0.5f), int32_t(widget.GetY() * height + 0.5f),
                int32_t((widget.GetX() + widget.GetWidth()) * width + 0.5f),
                int32_t((widget.GetY() + widget.GetHeight()) * height + 0.5f)};
    }
    // The pixels of the last presented picture in a rectangle that pass the test.
    int CountPixels(const ScreenRect& rect, const std::function<bool(uint32_t)>& test,
                    const std::vector<ScreenRect>& except = {}) const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        int count = 0;
        for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y)
            for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, width); ++x) {
                bool excepted = false;
                for (const ScreenRect& other : except)
                    excepted = excepted || other.Contains(x, y);
                count += !excepted && test(picture[size_t(y) * size_t(width) + size_t(x)]);
            }
        return count;
    }
};

}  // namespace e2e
