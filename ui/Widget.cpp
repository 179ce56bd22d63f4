/*
 * Implements a rectangle in screen fractions that owns at most one item and places, draws, updates
 * and resizes it. Draw and Update each put a centred item where they need it, so the item's
 * position follows the widget without SetPos or Translate touching it. The text comes either from
 * the string table by id or directly from the caller, and the id records which.
 */
#include "ui/Widget.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Surface.h"
#include "items/Item.h"
#include "ui/Draw2D.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

CWidget::CWidget(const char* name, float x, float y, float width, float height, int32_t placement, int32_t textId,
                 bool resizable, bool outline)
    : m_resizable(resizable), m_x(x), m_y(y), m_width(width), m_height(height), m_placement(placement),
      m_name(name ? name : ""), m_outline(outline)
{
    SetTextId(textId);
}

CWidget::~CWidget()
{
    // The item goes first, while m_itemHolder still exists to hear of the deletion; members are
    // destroyed only after this body.
    DeleteItem();
    CInterface::ForgetWidget(this);
}

namespace {

// Sprites and buttons are placed by their centre, other items by their
// top-left corner.
bool PlacedByCentre(const CItem& item) { return item.GetKind() == CItem::kSprite || item.GetKind() == CItem::kButton; }

} // namespace

CViewport CWidget::OutlineRect(int32_t screenWidth, int32_t screenHeight) const
{
    const double w = double(screenWidth - 1), h = double(screenHeight - 1);
    const auto trunc = [](double v) { return int32_t(std::trunc(v)); };
    // The extra pixel on each side puts the frame outside the widget. On a screen 641 pixels wide,
    // x 0.25 and width 0.5 give 160 - 1 = 159 and 480 + 1 = 481.
    return CViewport(trunc(w * m_x - 1.0), trunc(h * m_y - 1.0), trunc(w * (m_x + m_width) + 1.0),
                     trunc(h * (m_y + m_height) + 1.0));
}

void CWidget::DrawOutline() const
{
    CCore* core = GetCore();
    if (!core)
        return;
    Ondrel::CSurface& frame = *core->GetFrameSurface();
    const uint32_t colour = m_enabled ? kOutlineEnabled : kOutlineDisabled;
    Ondrel::CSurface::CScopedLock lock(frame, Ondrel::kSurfaceLockTarget);
    // The states are saved before the first change and restored by PopStates, so the frame's
    // settings don't leak into later drawing. A return added between the two would leave the stack
    // unbalanced.
    CDisplay::PushStates(false);
    CDisplay::SetCullMode(0);
    CDisplay::SetDepthTest(0);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor::FromARGB(colour));
    CDisplay::SetTexture(0, nullptr);
    SetPixelProjection();
    DrawRectangle(OutlineRect(core->GetScreenWidth(), core->GetScreenHeight()), colour, false);
    CDisplay::PopStates();
}

void CWidget::Draw()
{
    if (!m_visible)
        return;
    if (m_outline)
        DrawOutline();
    if (!m_item)
        return;
    if (m_placeItem && m_itemAlignment == 16) {
        const bool centre = PlacedByCentre(*m_item);
        // In a widget at x 0.2 with width 0.4, an item 0.1 wide gets its left edge at 0.35, while
        // a sprite or button gets its centre at 0.4. The floor of 0 keeps an item wider than the
        // widget at the widget's left edge.
        const float dx = std::max(0.0f, centre ? m_width / 2 : (m_width - m_item->GetWidth()) / 2);
        const float dy = std::max(0.0f, centre ? m_height / 2 : (m_height - m_item->GetHeight()) / 2);
        m_item->SetPosition(m_x + dx, m_y + dy);
    }
    m_item->OnPaint();
}

void CWidget::Invalidate()
{
    if (m_item)
        m_item->Invalidate();
}

void CWidget::Refresh()
{
    if (m_item)
        m_item->Refresh();
}

void CWidget::SetPos(float x, float y)
{
    m_x = x;
    m_y = y;
}

void CWidget::Translate(float dx, float dy)
{
    m_x += dx;
    m_y += dy;
}

bool CWidget::Scale(float sx, float sy)
{
    if (!m_resizable)
        return false;
    // Goes through the virtual Resize so that the item and derived classes learn of the new size.
    return sx == 1.0f && sy == 1.0f ? true : Resize(m_width * sx, m_height * sy);
}

bool CWidget::Resize(float width, float height)
{
    if (!m_resizable)
        return false;
    if (width == m_width && height == m_height)
        return true;
    m_width = width;
    m_height = height;
    // The item takes the widget's whole size, not its own size scaled.
    if (m_item)
        m_item->SetSize(width, height);
    return true;
}

CWidget* CWidget::HitTest(float x, float y)
{
    const bool inside = x >= m_x && x <= m_x + m_width && y >= m_y && y <= m_y + m_height;
    return inside && m_enabled ? this : nullptr;
}

// A sprite or button tests the pointer against the centred area's corner.
void CWidget::Update(int32_t time)
{
    if (!m_item)
        return;
    // For the same widget and a sprite 0.1 wide this sets 0.35, where Draw sets 0.4. Draw sets its
    // own position before painting, so this one serves only the item's Update and what follows
    // until then.
    if (m_placeItem && m_itemAlignment == 16 && PlacedByCentre(*m_item))
        m_item->SetPosition(m_x + (m_width - m_item->GetWidth()) / 2, m_y + (m_height - m_item->GetHeight()) / 2);
    m_item->Update(time);
}

void CWidget::Enable(bool enabled)
{
    // The item hears only of real changes; a repeated call doesn't reach it.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_item)
        m_item->Enable(enabled);
}

// The name must not be null, since strcasecmp reads it.
CWidget* CWidget::FindWidget(const char* name) { return strcasecmp(m_name.c_str(), name) == 0 ? this : nullptr; }

bool CWidget::SetLayout(int32_t mode)
{
    m_layoutMode = mode;
    return true;
}

void CWidget::SetItem(CItem* item, bool placeItem)
{
    // An item already held is neither deleted nor returned here, so detach or delete it before
    // attaching another.
    m_item = item;
    m_itemAlignment = 16;
    m_placeItem = placeItem;
}

CItem* CWidget::DetachItem()
{
    CItem* item = m_item;
    m_item = nullptr;
    return item;
}

bool CWidget::DeleteItem()
{
    if (!m_item)
        return false;
    delete m_item;
    m_item = nullptr;
    return true;
}

void CWidget::SetTextId(int32_t id)
{
    // The id already held is not looked up again; its text stays as first fetched.
    if (id == m_textId)
        return;
    m_textId = id;
    if (id == -1) {
        m_text.clear();
        m_textFound = false;
        return;
    }
    CCore* core = GetCore();
    if (!core)
        return;
    const std::string& text = core->GetStringManager().GetString(static_cast<uint32_t>(id));
    m_text = text;
    m_textFound = !text.empty();
}

void CWidget::SetText(const char* text)
{
    m_text = text ? text : "";
    // The id -2 marks a text given directly. It replaces the former table id, so a later SetTextId
    // with that same id is seen as a change and fetches the table's text again.
    m_textId = m_text.empty() ? -1 : -2;
    m_textFound = !m_text.empty();
}
