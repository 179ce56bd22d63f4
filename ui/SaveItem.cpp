/*
 * Shows the save manager's thumbnail as a menu item, turning its pixel size into screen fractions
 * at creation and its position back into pixels at each paint.
 */
#include "ui/SaveItem.h"

#include "core/Core.h"
#include "core/SaveManager.h"

#include <cmath>

CSaveItem::~CSaveItem() { m_saveManager = nullptr; }

bool CSaveItem::Create(const char* name, float x, float y)
{
    CCore& core = *GetCore();
    m_saveManager = core.GetSaveManager();
    if (!m_saveManager)
        return false;
    const float width = float(m_saveManager->GetThumbnailWidth()) / float(core.GetScreenWidth());
    const float height = float(m_saveManager->GetThumbnailHeight()) / float(core.GetScreenHeight());
    return Init(name ? name : "", x, y, width, height);
}

// Rounds to the nearest pixel; floor also keeps this right left of the screen, where -3.7 gives
// -4.
int32_t CSaveItem::PixelX() const { return int32_t(std::floor(m_x * float(GetCore()->GetScreenWidth()) + 0.5f)); }

int32_t CSaveItem::PixelY() const { return int32_t(std::floor(m_y * float(GetCore()->GetScreenHeight()) + 0.5f)); }

void CSaveItem::OnPaint()
{
    if (m_saveManager)
        m_saveManager->DrawThumbnail(PixelX(), PixelY(), m_target, 0);
}
