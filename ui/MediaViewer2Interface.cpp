/*
 * Shows a viewer's numbered pages one at a time: turning to a page takes the former page's widgets
 * off the root, builds the new page's widgets and then tells the script. The default page's
 * elements are built when the first page is shown and stay up across turns. Each frame the base
 * interface updates first, then the page timer, the quit click and the slider drag, and the script
 * last. Clicks come in through SetItemState, which turns the page or picks the slider that
 * UpdateDrag then moves. A widget replaced by a rebuild waits in m_retired, since its own click
 * may still be running.
 */
#include "ui/MediaViewer2Interface.h"

#include "core/Core.h"
#include "framework/Keyboard.h"
#include "framework/Mouse.h"
#include "platform/Clock.h"
#include "script/ScriptManager.h"
#include "ui/JpegItem.h"
#include "ui/WidgetContainer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A clock that stepped back counts as no time; one that wrapped past 2^32
// still gives the time gone by.
uint32_t Elapsed(uint32_t since, uint32_t now)
{
    const uint32_t elapsed = Platform::MillisecondsBetween(since, now);
    // Differences in the upper half of the range count as a step back: 0xFFFFFFF6, ten
    // milliseconds backwards, gives 0 instead of some 49 days.
    return elapsed > 0x7FFFFFFFu ? 0 : elapsed;
}

}  // namespace

// Virtual dispatch no longer reaches a derived class here, and the qualified call says so. After
// an earlier Release, m_created is false and ClearDisplay does nothing.
CMediaViewer2Interface::~CMediaViewer2Interface() { CMediaViewer2Interface::Release(); }

bool CMediaViewer2Interface::Create(const char* scriptFile)
{
    if (!CInterface::Create(scriptFile))
        return false;
    // Set before the script's initialisation, so that ClearDisplay still undoes everything when
    // that step fails.
    m_created = true;
    return m_scriptManager && m_scriptId != -1 && m_scriptManager->InitializeScript(m_scriptId);
}

void CMediaViewer2Interface::Release()
{
    // Comes before the base release because it still needs the script id and the root widget.
    ClearDisplay();
    CInterface::Release();
}

void CMediaViewer2Interface::ClearDisplay()
{
    if (!m_created)
        return;
    // Cleared first, so that a script ending the screen from its own shutdown does not run the
    // clearing twice.
    m_created = false;
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->UnInitializeScript(m_scriptId);
    CCore& core = *GetCore();
    core.ShowCursor(true);
    GetMouse().SetPosition(int32_t(core.GetScreenWidth() * 0.5), int32_t(core.GetScreenHeight() * 0.5));
    // Points at an element that the clearing below destroys, so it must be dropped before that.
    m_draggedSlider = nullptr;
    m_grabHeight = -1;
    ForgetHoveredWidget();
    m_retired.clear();
    // The root has to let go of the widgets before their elements, which own them, are destroyed.
    HideElements(m_defaultPage);
    m_defaultPage.elements.clear();
    if (m_currentPage != 0) {
        HideElements(m_pages[m_currentPage - 1]);
        m_pages[m_currentPage - 1].elements.clear();
    }
}

// ---- Pages ---------------------------------------------------------------------

void CMediaViewer2Interface::ShowElement(CMediaViewer2Element& element)
{
    if (!m_root)
        return;
    if (element.widget) {
        m_root->RemoveChild(element.widget);
        // The exchange empties element.widget, so CreateWidget finds no old widget to delete and
        // the retired one lives on for now.
        m_retired.emplace_back(std::exchange(element.widget, nullptr));
    }
    if (CWidget* widget = element.CreateWidget(m_scriptId))
        m_root->AddChild(widget, false);
}

// Takes the widgets off the root without deleting them: each element keeps its own until
// ShowElement retires it.
void CMediaViewer2Interface::HideElements(CMediaViewer2Page& page)
{
    if (!m_root)
        return;
    for (const auto& element : page.elements)
        m_root->RemoveChild(element->widget);
}

void CMediaViewer2Interface::DisplayPage(uint32_t number)
{
    // The page steps rely on this check: previous from page 1 asks for 0, next from the last of 5
    // asks for 6, and a negative target becomes a huge number.
    if (number == 0 || number > m_pages.size())
        return;
    if (m_currentPage != 0)
        HideElements(m_pages[m_currentPage - 1]);
    else
        for (const auto& element : m_defaultPage.elements)
            ShowElement(*element);
    m_currentPage = number;
    CMediaViewer2Page& page = m_pages[number - 1];
    // The page's own background wins over the default one. With neither, the picture of the page
    // before stays up.
    if (!page.background.empty())
        SetBackground(page.background);
    else if (!m_defaultPage.background.empty())
        SetBackground(m_defaultPage.background);
    for (const auto& element : page.elements)
        ShowElement(*element);
    // 0 means the clock has not started. UpdateTiming stamps it on its next run, so building the
    // page does not use up its time.
    m_pageStart = 0;
    m_pageTimeLimit = page.time;
    UpdatePageButtons();
    // Comes last, so a script that turns the page again from here finds this page complete.
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ActionNotifyScript(m_scriptId, "Change", "Page", 0, int32_t(number));
}

void CMediaViewer2Interface::DisplayNextPage()
{
    if (m_currentPage == 0)
        return;
    const int32_t next = m_pages[m_currentPage - 1].nextPage;
    // From page 3, -1 leads to page 4, while a stored 7 leads straight to page 7.
    DisplayPage(next == -1 ? m_currentPage + 1 : uint32_t(next));
}

void CMediaViewer2Interface::DisplayPreviousPage()
{
    if (m_currentPage == 0)
        return;
    const int32_t previous = m_pages[m_currentPage - 1].previousPage;
    DisplayPage(previous == -1 ? m_currentPage - 1 : uint32_t(previous));
}

bool CMediaViewer2Interface::SetBackground(const std::string& file)
{
    if (!m_root)
        return false;
    m_root->DeleteItem();
    auto* picture = new (std::nothrow) CJpegItem;
    if (!picture)
        return false;
    // The picture belongs to this method until SetItem hands it over, so a failed load must delete
    // it here.
    if (!picture->Create("MVBackground", file.c_str(), GetCore()->GetFrameSurface(), 0.0f, 0.0f)) {
        delete picture;
        return false;
    }
    m_root->SetItem(picture);
    return true;
}

void CMediaViewer2Interface::UpdatePageButtons()
{
    if (!m_root || m_currentPage == 0)
        return;
    const uint32_t count = uint32_t(m_pages.size());
    const CMediaViewer2Page& page = m_pages[m_currentPage - 1];
    // Buttons are found by widget name, whichever page declared them. On page 1 of 3 with no
    // previous page set, the first and previous buttons are off and the other two on.
    for (CWidget* child : m_root->GetChildren()) {
        const std::string& name = child->GetName();
        if (name == "MV_FirstPage")
            child->Enable(m_currentPage >= 2);
        else if (name == "MV_PreviousPage")
            child->Enable(m_currentPage != 1 || page.previousPage != -1);
        else if (name == "MV_NextPage")
            child->Enable(m_currentPage < count || page.nextPage != -1);
        else if (name == "MV_LastPage")
            child->Enable(m_currentPage < count);
    }
}

// ---- Frame ---------------------------------------------------------------------

void CMediaViewer2Interface::Update(int32_t time)
{
    // Moved out first, so widgets retired during this update collect in an empty list and survive
    // until the next frame.
    std::vector<std::unique_ptr<CWidget>> retired = std::move(m_retired);
    m_retired.clear();
    CInterface::Update(time);
    // The hit test has moved off them. While input is off there is no hit
    // test: a hovered one is forgotten.
    if (std::ranges::any_of(retired, [this](const auto& widget) { return widget.get() == GetHoveredWidget(); }))
        ForgetHoveredWidget();
    retired.clear();
    UpdateTiming();
    UpdateQuitOnClick();
    UpdateDrag();
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ScriptUpdate(m_scriptId, time);
}

void CMediaViewer2Interface::UpdateTiming()
{
    if (m_pageTimeLimit < 0)
        return;
    const uint32_t now = Platform::TimeGetTime();
    // A clock reading of exactly 0 looks like "not started" and merely delays the start by a
    // frame.
    if (m_pageStart == 0)
        m_pageStart = now;
    // The limit itself still counts as waiting: with 5000, the page turns at 5001.
    if (Elapsed(m_pageStart, now) <= uint32_t(m_pageTimeLimit))
        return;
    // Disarmed before the turn, because DisplayPage sets the new page's limit. If there is no next
    // page, the timer stays off.
    m_pageTimeLimit = -1;
    m_pageStart = 0;
    if (m_pageTransition)
        GetCore()->StartTransition(kTurnTransition);
    DisplayNextPage();
}

void CMediaViewer2Interface::UpdateQuitOnClick()
{
    if (!m_quitOnClick)
        return;
    CCore& core = *GetCore();
    const CKeyboard& keys = GetKeyboard();
    const bool escape = keys.IsEngineKeyDown(kKeyEscape);
    const bool space = keys.IsEngineKeyDown(kKeySpace);
    const bool left = core.GetMouseButtons()[0] != 0;
    // Quitting takes two steps: a new press of Escape, space or the left button arms it, and the
    // release of all three notifies the script. A button held since before does not arm it.
    if (!m_quitArmed) {
        const int32_t lastKey = keys.GetLastEngineKey();
        m_quitArmed = (escape && lastKey != kKeyEscape) || (space && lastKey != kKeySpace) ||
                      (left && core.GetLastMouseButtons()[0] == 0);
        return;
    }
    if (!escape && !space && !left && m_scriptManager)
        m_scriptManager->PostActionNotify(m_scriptId, "Click", "Quit", 0, 0);
}

// The pointer is held on the grab row and the thumb follows it along the
// track only.
void CMediaViewer2Interface::UpdateDrag()
{
    CMediaViewer2Element* slider = m_draggedSlider;
    if (!slider || !slider->widget)
        return;
    CCore& core = *GetCore();
    CMouse& mouse = GetMouse();
    // FindSliderElement hands over only sliders with a positive width, which the clamp range and
    // the division below depend on.
    const int32_t x = std::clamp(mouse.GetX(), slider->x, slider->x + slider->sliderWidth);
    mouse.SetPosition(x, m_grabHeight);
    // Percent of the track: a slider at 100 with width 200 and the pointer at 150 gives 25.
    slider->sliderValue = (x - slider->x) * 100 / slider->sliderWidth;
    if (m_scriptManager)
        m_scriptManager->PostActionNotify(m_scriptId, slider->widget->GetName().c_str(), "Slider", 0,
                                          slider->sliderValue);
    const float thumbWidth = slider->widget->GetItem() ? slider->widget->GetItem()->GetWidth() * core.GetScreenWidth()
                                                       : 0.0f;
    // Centres the thumb on the pointer and goes back to screen fractions: a 20 pixel thumb at x
    // 150 on a 640 pixel screen lands at 140 / 640.
    slider->widget->SetPos((float(x) - thumbWidth / 2) / float(core.GetScreenWidth()), slider->widget->GetY());
    // Checked after the move, so the frame of the release still reports the final value.
    if (core.GetMouseButtons()[0] == 0) {
        m_draggedSlider = nullptr;
        m_grabHeight = -1;
    }
}

void CMediaViewer2Interface::Draw()
{
    CCore& core = *GetCore();
    if (m_cursorShown != core.GetInputSwitch().IsOn())
        core.ShowCursor(m_cursorShown);
    CInterface::Draw();
}

// The shared message box hears its buttons first, as on every page.
void CMediaViewer2Interface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    CInterface::SetItemState(widget, event, value);
    if (!widget || event != kClic || value != 1)
        return;
    const std::string& name = widget->GetName();
    if (name == "MV_FirstPage")
        DisplayFirstPage();
    else if (name == "MV_PreviousPage")
        DisplayPreviousPage();
    else if (name == "MV_NextPage")
        DisplayNextPage();
    else if (name == "MV_LastPage")
        DisplayLastPage();
    else if (CMediaViewer2Element* slider = FindSliderElement(widget)) {
        // The element is kept, not the widget, so the drag follows the element if its widget is
        // rebuilt. The pointer's row is saved because UpdateDrag puts the pointer back on it each
        // frame.
        m_draggedSlider = slider;
        m_grabHeight = GetMouse().GetY();
    }
}

// A slider without a track length has nothing to drag.
CMediaViewer2Element* CMediaViewer2Interface::FindSliderElement(const CWidget* widget)
{
    const auto find = [&](const CMediaViewer2Page& page) -> CMediaViewer2Element* {
        for (const auto& element : page.elements)
            if (element->kind == CMediaViewer2Element::kSlider && element->name == widget->GetName())
                return element->sliderWidth > 0 ? element.get() : nullptr;
        return nullptr;
    };
    // The default page is searched first. A slider there without a track yields null, and the
    // current page then gets its turn.
    if (CMediaViewer2Element* found = find(m_defaultPage))
        return found;
    return m_currentPage != 0 ? find(m_pages[m_currentPage - 1]) : nullptr;
}
