/*
 * Shows one borrowed item with one of two frame sprites and lets it go when its time runs out.
 * Start attaches the item and loads the countdown, Update turns the countdown into a transparency
 * level, and Draw lends that level to the item for a single painting. Once the countdown is used
 * up, the next Update calls Reset, which detaches the item. Hold mode never runs the countdown
 * down, so it lasts until Start or Reset is called.
 */
#include "game/HeldObjectFrame.h"

#include "core/Core.h"
#include "game/GameClock.h"
#include "ui/SprItem.h"

#include <string>

CHeldObjectFrame::CHeldObjectFrame(const char* name, float x, float y, float width, float height,
                                   int32_t placement, int32_t textId, bool resizable, bool outline)
    : CWidget(name, x, y, width, height, placement, textId, resizable, outline)
{
    m_holdSprite = MakeSprite("FondHold", "spr\\A_Cadre_objet_tenu.SPR");
    m_takeSprite = MakeSprite("FondTake", "spr\\A_prise_objet.SPR");
}

CHeldObjectFrame::~CHeldObjectFrame()
{
    // The object belongs to the core.
    DetachItem();
    // The core owns the sprites it was given: when it has already let its
    // global items go, they are gone.
    CCore* core = CCore::FindInstance();
    for (CSprItem* sprite : {m_holdSprite, m_takeSprite}) {
        if (!m_spritesGlobal)
            delete sprite;
        else if (core == m_spriteOwner && core)
            core->DestroyItem(sprite);
    }
}

CSprItem* CHeldObjectFrame::MakeSprite(const char* suffix, const char* file)
{
    const std::string name = GetName() + suffix;
    auto* sprite = new CSprItem();
    sprite->Create(name.c_str(), file, -1, 0.0f, 0.0f, 1024, 768, 0, false);
    // The core is remembered along with the flag because the destructor must choose between
    // deleting the sprites itself and asking this same core to destroy them.
    m_spriteOwner = CCore::FindInstance();
    m_spritesGlobal = m_spriteOwner != nullptr;
    if (m_spriteOwner)
        m_spriteOwner->AddItem(sprite);
    return sprite;
}

void CHeldObjectFrame::LetGoOf(const CItem* item)
{
    // The loop walks the addresses of the two members, so the matching member itself becomes null
    // and Draw skips it.
    for (CSprItem** held : {&m_holdSprite, &m_takeSprite})
        if (*held == item)
            *held = nullptr;
}

void CHeldObjectFrame::Start(CItem* object, bool holdMode)
{
    DetachItem();
    SetItem(object, true);
    m_shown = true;
    m_countdown = kShowTime;
    m_idle = false;
    m_holdMode = holdMode;
    SetVisible(true);
}

void CHeldObjectFrame::Reset()
{
    DetachItem();
    m_idle = true;
    m_itemAlignment = 16;
    m_placeItem = true;
    m_shown = false;
    m_countdown = 0;
    m_lastUpdate = 0;
    m_level = 0;
}

void CHeldObjectFrame::Update(int32_t time)
{
    // Zero stands for no earlier reading: the first update then counts no elapsed time instead of
    // the clock's whole value.
    if (m_lastUpdate == 0)
        m_lastUpdate = time;
    if (m_countdown > 0) {
        if (m_holdMode) {
            m_level = kOpaqueLevel;
        } else {
            const int32_t elapsed = kShowTime - m_countdown;
            // The first and last second are ramps cut to whole levels: 500 ms after the start
            // gives 15 (15.5), 200 ms before the end gives 6 (6.2). Between them the level stays
            // at 31.
            if (elapsed > 999 && m_countdown > 999)
                m_level = kOpaqueLevel;
            else
                m_level = static_cast<int32_t>(static_cast<double>(elapsed <= 999 ? elapsed : m_countdown) * 0.031);
            m_countdown -= static_cast<int32_t>(ElapsedSince(m_lastUpdate, time));
        }
    } else if (!m_idle) {
        Reset();
    }
    if (m_item)
        m_item->Update(time);
    m_lastUpdate = time;
}

void CHeldObjectFrame::Draw()
{
    if (!m_visible || !m_item)
        return;
    auto* sprite = m_item->GetKind() == CItem::kSprite ? static_cast<CSprItem*>(m_item) : nullptr;
    // The item is shared with the rest of the core, so its frame and transparency are read here
    // and put back after the painting.
    const int32_t frame = sprite ? sprite->GetCurrentFrame() : 0;
    const int32_t transparency = sprite ? sprite->GetTransparency() : kOpaqueLevel;
    if (m_holdMode) {
        if (sprite)
            sprite->SetTransparency(kOpaqueLevel);
        if (m_holdSprite)
            m_holdSprite->OnPaint();
    } else {
        if (sprite) {
            if (sprite->GetFrameCount() > 0)
                sprite->SetCurrentFrame(0);
            sprite->SetTransparency(m_level);
        }
        if (m_takeSprite)
            m_takeSprite->OnPaint();
    }
    CWidget::Draw();
    if (sprite) {
        sprite->SetCurrentFrame(frame);
        sprite->SetTransparency(transparency);
    }
}
