/*
 * Holds the parts of a button that do not depend on its layout: releasing, painting, the tooltip
 * and the tests that open a frame. A derived Update calls BeginUpdate first and stops when it
 * returns false; otherwise it reads the mouse through the helpers here and sets the frame, the
 * label colour and m_tooltipShown. OnPaint later draws from that state.
 */
#include "ui/ButtonBase.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <new>

namespace {

constexpr int kLeftButton = 0;

// The pointer is taken by reference so that the caller's member becomes null, which lets Release
// run again, as it does from the destructor after an earlier call.
template <typename T>
void ReleaseAndDelete(T*& item)
{
    if (!item)
        return;
    item->Release();
    delete item;
    item = nullptr;
}

}  // namespace

// Virtual calls in a destructor stop at this class, and the qualified name says so outright.
CButtonBase::~CButtonBase() { CButtonBase::Release(); }

void CButtonBase::Release()
{
    ReleaseAndDelete(m_sprite);
    ReleaseAndDelete(m_label);
    ReleaseAndDelete(m_tooltip);
    m_tooltipShown = false;
    CItem::Release();
}

void CButtonBase::SetColors(const uint32_t& normal, const uint32_t& highlighted, const uint32_t& disabled)
{
    m_normalColour = normal;
    m_highlightedColour = highlighted;
    m_disabledColour = disabled;
}

bool CButtonBase::AddTips(const char* text)
{
    if (!text) {
        ReleaseAndDelete(m_tooltip);
        m_tooltipShown = false;
        return true;
    }
    if (!m_tooltip) {
        auto* tip = new (std::nothrow) CTxtItem;
        if (!tip) {
            LogMessage("%s", TipsAllocationMessage());
            return false;
        }
        const uint32_t white = 0xffffffff;
        // The tip reaches m_tooltip only once Create has succeeded, so a failure leaves the button
        // without a tooltip and a later call can try again.
        if (!tip->Create("ToolTips", text, 0, &white, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f)) {
            delete tip;
            LogMessage("%s", TipsFailedMessage());
            return false;
        }
        m_tooltip = tip;
    } else {
        m_tooltip->SetText(text);
    }
    PlaceTooltip();
    return true;
}

// The left limit is tested first: a tip too wide for the screen ends up at
// the left limit.
void CButtonBase::PlaceTooltip()
{
    if (!m_tooltip)
        return;
    // The size is read after the layout is redone, since AddTips may just have changed the text.
    m_tooltip->ReCalcLayout(false);
    const float width = m_tooltip->GetWidth(), height = m_tooltip->GetHeight();
    // A button at x 0.9, 0.1 wide, with a tip 0.2 wide gives 0.85; the tip would end at 1.05, so
    // it moves back to 0.75.
    float x = m_x + m_width / 2 - width / 2;
    float y = m_y - height / 2;
    if (x < kTipLeft)
        x = kTipLeft;
    else if (x + width > kTipRight)
        x = kTipRight - width;
    if (y < kTipTop)
        y = kTipTop;
    else if (y + height > kTipBottom)
        y = kTipBottom - height;
    m_tooltip->SetPosition(x, y);
    m_tooltip->ReCalcLayout(false);
}

void CButtonBase::OnPaint()
{
    if (!m_visible)
        return;
    if (m_sprite)
        m_sprite->OnPaint();
    if (m_label)
        m_label->OnPaint();
    // The lift is undone after painting, or the tip would climb by kTipLift with every frame
    // drawn.
    if (m_tooltip && m_tooltipShown) {
        const float x = m_tooltip->GetX(), y = m_tooltip->GetY();
        m_tooltip->SetPosition(x, y - kTipLift);
        m_tooltip->OnPaint();
        m_tooltip->SetPosition(x, y);
    }
}

void CButtonBase::Invalidate()
{
    if (m_sprite)
        m_sprite->Invalidate();
    if (m_label)
        m_label->Invalidate();
    CItem::Invalidate();
}

void CButtonBase::Refresh()
{
    if (m_sprite)
        m_sprite->Refresh();
    if (m_label)
        m_label->Refresh();
    CItem::Refresh();
}

bool CButtonBase::BeginUpdate(int32_t time)
{
    CItem::Update(time);
    if (!m_visible)
        return false;
    if (!m_enabled) {
        m_tooltipShown = false;
        ShowFrame(2);
        SetLabelColour(m_disabledColour);
        return false;
    }
    // With input off only the tooltip goes; the sprite frame and label colour stay as they were.
    if (!GetCore()->GetInputSwitch().IsOn()) {
        m_tooltipShown = false;
        return false;
    }
    return true;
}

int32_t CButtonBase::SpriteFrameCount() const { return m_sprite ? m_sprite->GetFrameCount() : 0; }

void CButtonBase::ShowFrame(int32_t frame)
{
    if (m_sprite && SpriteFrameCount() > frame)
        m_sprite->SetCurrentFrame(frame);
}

void CButtonBase::SetLabelColour(uint32_t colour)
{
    if (m_label)
        m_label->SetColour(colour);
}

void CButtonBase::MouseFraction(float& x, float& y)
{
    const CCore& core = *GetCore();
    const CMouse& mouse = GetMouse();
    // A screen size of zero yields 0 rather than a division by zero. Otherwise pixel 320 of 640
    // gives 0.5.
    x = core.GetScreenWidth() > 0 ? float(mouse.GetX()) / float(core.GetScreenWidth()) : 0.0f;
    y = core.GetScreenHeight() > 0 ? float(mouse.GetY()) / float(core.GetScreenHeight()) : 0.0f;
}

bool CButtonBase::LeftDown() { return GetCore()->GetMouseButtons()[kLeftButton] != 0; }

// True only in the frame where the button goes down, since the previous frame's flag must be
// clear.
bool CButtonBase::LeftPressed() { return LeftDown() && GetCore()->GetLastMouseButtons()[kLeftButton] == 0; }

void CButtonBase::TakePress() { GetCore()->ClearMouseButtons(); }
