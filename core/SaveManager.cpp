#include "core/SaveManager.h"

#include "core/Core.h"

#include <cmath>
#include <new>

bool CSaveManager::CreateSurfaces(int32_t slotCount, int32_t width, int32_t height)
{
    m_slotCount = slotCount;
    m_thumbnailWidth = width;
    m_thumbnailHeight = height;
    if (width <= 0 || height <= 0)
        return false;
    try {
        m_transferImage.Create(width, height, CPixelFormat::kA8R8G8B8, width, 1);
        m_transferImage.Allocate();
        m_grabCopy.Create(width, height, CPixelFormat::kA8R8G8B8, width, 1);
        m_grabCopy.Allocate();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CSaveManager::Init(int32_t slotCount, float scale)
{
    m_scaleDivisor = static_cast<int32_t>(1.0f / scale);
    const CCore* core = GetCore();
    const auto scaled = [scale](uint16_t size) { return static_cast<int32_t>(std::floor(size * scale + 0.5f)); };
    return CreateSurfaces(slotCount, scaled(core->GetScreenWidth()), scaled(core->GetScreenHeight()));
}
