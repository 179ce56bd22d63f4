#pragma once
#include "framework/MipSurface.h"

#include <cstdint>

// The saved games of the profile: numbered slots with a header, a thumbnail
// and typed records. The game supplies its subclass; the core owns it.
class CSaveManager {
public:
    CSaveManager() = default;
    virtual ~CSaveManager() = default;
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // Stores the slot count and the thumbnail size and (re)creates the
    // thumbnail images; false for a size that holds no pixel or cannot be had.
    bool CreateSurfaces(int32_t slotCount, int32_t width, int32_t height);
    // The thumbnail size from the core's screen size: floor(size * scale + 0.5).
    bool Init(int32_t slotCount, float scale);

    int32_t GetSlotCount() const { return m_slotCount; }
    int32_t GetScaleDivisor() const { return m_scaleDivisor; }
    int32_t GetThumbnailWidth() const { return m_thumbnailWidth; }
    int32_t GetThumbnailHeight() const { return m_thumbnailHeight; }

private:
    int32_t m_slotCount = 0;
    int32_t m_scaleDivisor = 0;
    int32_t m_thumbnailWidth = 0;
    int32_t m_thumbnailHeight = 0;
    CMipSurface m_transferImage;
    CMipSurface m_grabCopy;
};
