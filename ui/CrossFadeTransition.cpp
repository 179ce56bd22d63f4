/*
 * Draws the new scene's still opaque, then blends the old one over it with an alpha taken from the
 * progress.
 */
#include "ui/CrossFadeTransition.h"

#include "framework/Display.h"

void CCrossFadeTransition::Start()
{
    CScreenTransition::Start();
    m_captures = 0;
    m_progress = 0.0f;
}

bool CCrossFadeTransition::Draw()
{
    const bool over = CheckOver();
    if (m_drawing) {
        if (m_captures++ == 0)
            CaptureNew();
        BeginDraw(AlphaOf(m_progress));
        CDisplay::SetBlendEnable(false);
        DrawPicture(m_new);
        CDisplay::SetBlendEnable(true);
        DrawPicture(m_old);
        EndDraw();
    }
    // OnEnd waits until the last frame is drawn.
    if (over)
        OnEnd();
    return over;
}
