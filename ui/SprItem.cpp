/*
 * Plays a sprite loaded from a file, places it on the target surface and reports the mouse over it
 * to a script. Create loads the sprite and sets up the timing; each Update then advances the
 * frame, rebuilds the bounding rectangle from that frame's zone and notifies the script, in that
 * order. Positions are kept as fractions and turned into pixels of m_target when drawing or hit
 * testing. Clones hold the same CSpr, so a transparency level or cleared frame offsets set through
 * one of them show in the others.
 */
#include "ui/SprItem.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/Surface.h"
#include "script/ScriptManager.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kLeftButton = 0;

// Rounds with floor so that places left of or above the target round the same way as the rest:
// -1.7 becomes -2, where a cast after adding 0.5 would give -1.
int32_t ToPixel(float fraction, int32_t size) { return int32_t(std::floor(fraction * float(size) + 0.5f)); }

}  // namespace

CSprItem::~CSprItem() { CSprItem::Release(); }

bool CSprItem::Create(const char* name, const char* spriteFile, int32_t framePeriod, float x, float y,
                      int32_t referenceWidth, int32_t referenceHeight, int32_t, bool exportZone)
{
    Release();
    // An item whose sprite cannot be read still carries its name.
    m_name = name ? name : "";
    // Loaded into a local first, so a failed load leaves the item with no sprite rather than an
    // unusable one.
    auto sprite = std::make_shared<CSpr>();
    if (!sprite->Load(spriteFile)) {
        LogMessage("Erreur( CSprItem \\ Create ) : Erreur creation sprite !");
        return false;
    }
    m_sprite = std::move(sprite);
    m_file = spriteFile;
    m_referenceWidth = referenceWidth;
    m_referenceHeight = referenceHeight;
    m_frameCount = m_sprite->GetNb();
    m_frame = 0;
    m_exportZone = exportZone;
    // Period 0 marks a still item; SetAnimated refuses to change such an item.
    if (framePeriod < 1 || m_frameCount < 2) {
        m_period = 0;
        m_timeToNext = 0;
        m_animated = false;
    } else {
        m_period = framePeriod;
        // -1 makes the first Update arm the countdown, so time spent before that update does not
        // count against the first frame.
        m_timeToNext = -1;
        m_animated = true;
    }
    // FrameFraction reads m_sprite and the reference sizes, so these must be set before this call.
    if (!Init(name ? name : "", x, y, FrameFraction(0, false), FrameFraction(0, true))) {
        LogMessage("Erreur( CSprItem \\ Create ) : Erreur appel createur de base !");
        return false;
    }
    if (m_exportZone)
        RectFromZone();
    return true;
}

CSprItem* CSprItem::Create(const char* name, float x, float y)
{
    auto* clone = new (std::nothrow) CSprItem;
    if (!clone) {
        LogMessage("Erreur( CSprItem \\ Create ) : Erreur allocation sprite !");
        return nullptr;
    }
    clone->m_name = name ? name : "";
    clone->m_x = x;
    clone->m_y = y;
    clone->m_width = m_width;
    clone->m_height = m_height;
    clone->m_timeToNext = m_timeToNext;
    clone->m_animated = m_animated;
    clone->m_frame = m_frame;
    clone->m_period = m_period;
    clone->m_frameCount = m_frameCount;
    clone->m_lastUpdateTime = m_lastUpdateTime;
    // Shares the loaded sprite instead of reading the file again.
    clone->m_sprite = m_sprite;
    clone->m_left = m_left;
    clone->m_right = m_right;
    clone->m_top = m_top;
    clone->m_bottom = m_bottom;
    clone->m_visible = m_visible;
    clone->m_enabled = m_enabled;
    clone->m_notify = m_notify;
    clone->m_scriptId = m_scriptId;
    clone->m_notifyValue = m_notifyValue;
    clone->m_elapsedTime = m_elapsedTime;
    clone->m_referenceWidth = m_referenceWidth;
    clone->m_referenceHeight = m_referenceHeight;
    clone->m_file = m_file;
    clone->m_mouseInside = m_mouseInside;
    clone->m_exportZone = m_exportZone;
    clone->m_target = m_target;
    clone->m_shortDescriptionId = m_shortDescriptionId;
    clone->m_longDescriptionId = m_longDescriptionId;
    clone->m_thirdDescriptionId = m_thirdDescriptionId;
    clone->m_reverse = m_reverse;
    clone->m_loop = m_loop;
    clone->m_pixelHitTest = m_pixelHitTest;
    // Comes after the sprite, target and zone flag are copied: SetPosition needs them to rebuild
    // the rectangle, which until now holds the source's edges.
    clone->SetPosition(x, y);
    return clone;
}

void CSprItem::Release()
{
    m_sprite.reset();
    CItem::Release();
}

// Drops this item's hold alone; the sprite lives on while a clone still has it. The file name and
// frame stay for Refresh.
void CSprItem::Invalidate() { m_sprite.reset(); }

void CSprItem::Refresh()
{
    if (m_sprite)
        return;
    // Each item loads its own copy here, so clones that were all invalidated no longer share a
    // sprite afterwards. After a failed load the item has no sprite and a later Refresh tries
    // again.
    auto sprite = std::make_shared<CSpr>();
    if (!sprite->Load(m_file.c_str())) {
        LogMessage("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !");
        return;
    }
    m_sprite = std::move(sprite);
    m_frameCount = m_sprite->GetNb();
    if (m_frame >= m_frameCount)
        m_frame = 0;
}

void CSprItem::SetCurrentFrame(int32_t frame)
{
    if (frame >= 0 && frame < m_frameCount)
        m_frame = frame;
}

void CSprItem::RestartAnimation()
{
    // The countdown goes back to -1 as well, or the first frame would get just what was left of
    // the interrupted one.
    m_frame = 0;
    if (m_period > 0)
        m_timeToNext = -1;
}

void CSprItem::SetAnimated(bool animated)
{
    if (m_period != 0)
        m_animated = animated;
}

void CSprItem::SetTransparency(int32_t level)
{
    if (m_sprite)
        m_sprite->SetTransparency(level);
}

void CSprItem::UseExportCoordinate(bool use)
{
    if (!m_sprite) {
        LogMessage("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !");
        return;
    }
    // Passing true changes nothing: offsets that were cleared are not brought back here.
    if (!use)
        m_sprite->ClearFrameOffsets();
}

// A long pause is caught up at once: the frames it covers are counted, not
// stepped through one period at a time.
void CSprItem::Update(int32_t time)
{
    CItem::Update(time);
    if (m_animated && m_period > 0) {
        if (m_timeToNext == -1) {
            m_timeToNext = m_period;
        } else {
            const int64_t left = int64_t(m_timeToNext) - std::max(m_elapsedTime, 0);
            if (left <= 0) {
                // With a period of 100, 30 ms left and 250 ms elapsed, left is -220: that makes 3
                // steps and leaves 80 ms to the next frame. Exactly 0 left makes one step and a
                // full period.
                const int64_t steps = -left / m_period + 1;
                m_timeToNext = int32_t(left + steps * m_period);
                AdvanceFrames(steps);
            } else {
                m_timeToNext = int32_t(left);
            }
        }
    }
    // Follows the frame just chosen, with or without the export zone flag, and comes before the
    // mouse is tested.
    if (m_sprite)
        RectFromZone();
    NotifyMouse();
}

void CSprItem::AdvanceFrames(int64_t steps)
{
    if (m_frameCount <= 0)
        return;
    const int64_t last = m_frameCount - 1;
    const int64_t frame = std::clamp<int64_t>(m_frame, 0, last);
    if (m_loop) {
        // The remainder keeps the sum within one turn, and adding the count below removes a
        // negative: with 4 frames, 6 steps back from frame 1 give 1 - 2 = -1, then 3.
        const int64_t moved = m_reverse ? frame - steps % m_frameCount : frame + steps % m_frameCount;
        m_frame = int32_t((moved + m_frameCount) % m_frameCount);
    } else {
        m_frame = int32_t(m_reverse ? std::max<int64_t>(frame - steps, 0) : std::min(frame + steps, last));
    }
}

void CSprItem::NotifyMouse()
{
    if (m_scriptId == -1 || !m_notify)
        return;
    CCore* core = GetCore();
    const float width = core->GetScreenWidth(), height = core->GetScreenHeight();
    if (width <= 0.0f || height <= 0.0f)
        return;
    const CMouse& mouse = GetMouse();
    CScriptManager& scripts = core->GetScriptManager();
    // The script is told on every update while the mouse is inside, but just once when it leaves;
    // m_mouseInside remembers that there is a leaving to report.
    if (IsInside(float(mouse.GetX()) / width, float(mouse.GetY()) / height)) {
        m_mouseInside = true;
        const bool down = core->GetMouseButtons()[kLeftButton] != 0;
        // A click is the press itself: down now and up in the previous state, so holding the
        // button does not repeat it.
        const bool click = down && core->GetLastMouseButtons()[kLeftButton] == 0;
        scripts.SpriteNotifyScript(m_scriptId, m_name.c_str(), true, click);
        if (down)
            core->ClearMouseButtons();
    } else if (m_mouseInside) {
        m_mouseInside = false;
        scripts.SpriteNotifyScript(m_scriptId, m_name.c_str(), false, false);
    }
}

bool CSprItem::IsInside(float x, float y) const
{
    if (!CItem::IsInside(x, y) || !m_sprite)
        return false;
    if (!m_pixelHitTest)
        return true;
    // Without a target there is no pixel size to scale the point to, so the pixel test answers
    // false.
    if (!m_target)
        return false;
    return m_sprite->HitTest(*m_target, ToPixel(x, m_target->width), ToPixel(y, m_target->height), PixelX(), PixelY(),
                             m_frame);
}

void CSprItem::SetPosition(float x, float y)
{
    CItem::SetPosition(x, y);
    // Other items keep the rectangle the base gives them until the next Update.
    if (m_exportZone && m_sprite)
        RectFromZone();
}

// Callers must make sure m_sprite is set. When there is no usable target or GetZone reports
// failure, the old rectangle stays. A zone at pixel 200, 80 wide, on a target 800 wide gives left
// 0.25 and right 0.35.
void CSprItem::RectFromZone()
{
    if (!m_target || m_target->width <= 0 || m_target->height <= 0)
        return;
    SprZone zone;
    if (m_sprite->GetZone(*m_target, PixelX(), PixelY(), m_frame, zone) != 0)
        return;
    const float width = float(m_target->width), height = float(m_target->height);
    m_left = float(zone.x) / width;
    m_right = m_left + float(zone.width) / width;
    m_top = float(zone.y) / height;
    m_bottom = m_top + float(zone.height) / height;
}

// A frame 64 pixels wide drawn for a width of 800 gives 0.08. The result is 0 without a sprite,
// for a frame whose size cannot be had, or for a reference that is not positive.
float CSprItem::FrameFraction(int32_t frame, bool height) const
{
    int32_t w = 0, h = 0;
    if (!m_sprite || !m_sprite->GetFrameSize(frame, w, h))
        return 0.0f;
    const int32_t reference = height ? m_referenceHeight : m_referenceWidth;
    return reference > 0 ? float(height ? h : w) / float(reference) : 0.0f;
}

float CSprItem::GetWidth() const { return FrameFraction(m_frame, false); }

float CSprItem::GetHeight() const { return FrameFraction(m_frame, true); }

// Looks through all the frames, since GetWidth changes with the current one.
float CSprItem::GetMaxWidth() const
{
    float largest = 0.0f;
    for (int32_t frame = 0; frame < m_frameCount; ++frame)
        largest = std::max(largest, FrameFraction(frame, false));
    return largest;
}

float CSprItem::GetMaxHeight() const
{
    float largest = 0.0f;
    for (int32_t frame = 0; frame < m_frameCount; ++frame)
        largest = std::max(largest, FrameFraction(frame, true));
    return largest;
}

int32_t CSprItem::PixelX() const { return m_target ? ToPixel(m_x, m_target->width) : 0; }

int32_t CSprItem::PixelY() const { return m_target ? ToPixel(m_y, m_target->height) : 0; }

void CSprItem::OnPaint()
{
    if (m_visible && m_sprite && m_target)
        m_sprite->Draw(*m_target, PixelX(), PixelY(), m_frame, false, 0.0f);
}

CViewport CSprItem::BuildZone()
{
    SprZone zone;
    // Preset for the case where there is no target or sprite to ask.
    zone.x = PixelX();
    zone.y = PixelY();
    if (m_target && m_sprite)
        m_sprite->GetZone(*m_target, PixelX(), PixelY(), m_frame, zone);
    // The right and bottom edges are inclusive: x = 10 and width 20 end at 29.
    return CViewport(zone.x, zone.y, zone.x + zone.width - 1, zone.y + zone.height - 1);
}
