#pragma once
#include "framework/Surface.h"
#include "framework/Viewport.h"

#include <algorithm>
#include <cstdint>

// The part of a width x height picture placed with its top left corner at
// rect's that lies on target: where it starts in the picture and on the
// target, and its size.
struct MovieClip {
    int32_t sourceX = 0, sourceY = 0;
    int32_t targetX = 0, targetY = 0;
    int32_t width = 0, height = 0;

    bool Whole(int32_t pictureWidth, int32_t pictureHeight) const
    {
        return sourceX == 0 && sourceY == 0 && width == pictureWidth && height == pictureHeight;
    }
};

inline bool ClipMoviePicture(const Ondrel::CSurface& target, const CViewport& rect, int32_t width, int32_t height,
                             MovieClip& clip)
{
    clip.targetX = std::max(rect.left, 0);
    clip.targetY = std::max(rect.top, 0);
    clip.sourceX = clip.targetX - rect.left;
    clip.sourceY = clip.targetY - rect.top;
    clip.width = std::min(width - clip.sourceX, target.width - clip.targetX);
    clip.height = std::min(height - clip.sourceY, target.height - clip.targetY);
    return clip.width > 0 && clip.height > 0;
}
