#include "sound/Movie.h"

#include "core/Core.h"
#include "framework/PixelFormat.h"
#include "sound/MovieClip.h"
#include "sound/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t g_testScreenWidth = 0, g_testScreenHeight = 0;

}  // namespace

void CMovie::SetScreenSizeForTests(int32_t width, int32_t height)
{
    g_testScreenWidth = width;
    g_testScreenHeight = height;
}

void CMovie::ScreenSize(int32_t& width, int32_t& height)
{
    if (g_testScreenWidth > 0 && g_testScreenHeight > 0) {
        width = g_testScreenWidth, height = g_testScreenHeight;
        return;
    }
    const CCore* core = GetCore();
    width = core ? core->GetScreenWidth() : 640;
    height = core ? core->GetScreenHeight() : 480;
}

// Rows 0..top - 1 and bottom + 1..H - 1 across the screen; within the
// picture's rows, columns 0..left - 1 and right + 1..W - 1. Only what lies
// on target is filled.
void CMovie::FillBorders(Ondrel::CSurface& target, const CViewport& rect, uint32_t colour)
{
    int32_t w = 0, h = 0;
    ScreenSize(w, h);
    w = std::min(w, target.width);
    h = std::min(h, target.height);
    const auto fill = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, w - 1), bottom = std::min(bottom, h - 1);
        if (left <= right && top <= bottom)
            Ondrel::CSurface::FillRect(target, CViewport(left, top, right, bottom), colour);
    };
    if (rect.top > 0)
        fill(0, 0, w - 1, rect.top - 1);
    if (rect.bottom < h - 1)
        fill(0, rect.bottom + 1, w - 1, h - 1);
    if (rect.left > 0)
        fill(0, rect.top, rect.left - 1, rect.bottom);
    if (rect.right < w - 1)
        fill(rect.right + 1, rect.top, w - 1, rect.bottom);
}

// A frame surface of 32-bit pixels, converted to the target's layout. The
// dither of a row follows from the rows left in the call, so the part that
// shows goes through in one call, its rows made contiguous first when the
// frame surface's are not.
int32_t CMovie::UploadFrame(Ondrel::CSurface& target, const CViewport& rect, bool fillBorders)
{
    Ondrel::CSurface* frame = GetFrameSurface();
    if (!frame)
        return 0;
    if (fillBorders)
        FillBorders(target, rect, m_background);
    Ondrel::CSurface::CScopedLock targetLock(target, Ondrel::kSurfaceLockTarget);
    Ondrel::CSurface::CScopedLock frameLock(*frame, Ondrel::kSurfaceLockSource);
    MovieClip clip;
    if (!target.bits || !frame->bits || !ClipMoviePicture(target, rect, frame->width, frame->height, clip))
        return 0;
    const uint8_t* source = ContiguousRows(*frame, clip);
    // A negative pitch stores rows bottom-up: the converters then start from
    // the lowest row in memory, the last one.
    const int32_t lowest = target.pitch < 0 ? clip.targetY + clip.height - 1 : clip.targetY;
    uint8_t* out = target.PixelAt(clip.targetX, lowest);
    const int32_t greenBits = MaskBitCount(target.format.Mask(1));
    if (greenBits == 8)
        ConvertRows32To32Opaque(source, out, clip.width, clip.height, target.pitch);
    else if (greenBits == 6)
        ConvertRows32To565Dithered(source, reinterpret_cast<uint16_t*>(out), clip.width, clip.height, target.pitch);
    else if (greenBits == 5)
        ConvertRows32To555Dithered(source, reinterpret_cast<uint16_t*>(out), clip.width, clip.height, target.pitch);
    return 0;
}

const uint8_t* CMovie::ContiguousRows(const Ondrel::CSurface& frame, const MovieClip& clip)
{
    const size_t rowBytes = size_t(clip.width) * 4;
    if (frame.RowBytes() == ptrdiff_t(rowBytes))
        return frame.PixelAt(clip.sourceX, clip.sourceY);
    m_rows.resize(rowBytes * size_t(clip.height));
    for (int32_t row = 0; row < clip.height; ++row)
        std::memcpy(m_rows.data() + size_t(row) * rowBytes, frame.PixelAt(clip.sourceX, clip.sourceY + row), rowBytes);
    return m_rows.data();
}
