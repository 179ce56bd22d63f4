/*
 * Draws a screen transition as the new picture under a full-screen black rectangle whose alpha
 * follows the progress. Once the progress reaches 1, a script named in the parameters is notified;
 * an id of -1 means there is none.
 */
#include "ui/BlackFadeTransition.h"

#include "core/Core.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "ui/Draw2D.h"

namespace {

enum : int32_t { kArgCurrent = 0, kArgDiffuse = 1, kOpModulate = 3 };

}  // namespace

void CBlackFadeTransition::SetParameters(const TransitionParameters& parameters)
{
    CScreenTransition::SetParameters(parameters);
    m_scriptId = parameters.scriptId;
}

bool CBlackFadeTransition::Draw()
{
    const bool over = CheckOver();
    if (m_drawing) {
        const int32_t alpha = AlphaOf(m_progress);
        BeginDraw(alpha);
        CDisplay::SetBlendEnable(false);
        DrawPicture(m_new);
        CDisplay::SetBlendEnable(true);
        // Without a texture the rectangle is plain black, and only its alpha matters: 128 becomes
        // 0x80000000. Blending has to be back on, or it would hide the picture entirely.
        CDisplay::SetTexture(0, nullptr);
        CDisplay::SetConstantColor(CColor(0.0f, 0.0f, 0.0f, static_cast<float>(alpha) / 255.0f));
        CDisplay::SetStageOps(0, kArgDiffuse, kOpModulate, kArgCurrent, kArgDiffuse, kOpModulate, kArgCurrent);
        const CDisplaySettings& settings = CDisplay::GetSettings();
        DrawRectangle(CViewport(0, 0, settings.width, settings.height), uint32_t(alpha) << 24, true);
        EndDraw();
    }
    if (m_progress >= 1.0f && m_scriptId != -1)
        GetCore()->GetScriptManager().PostActionNotify(m_scriptId, "Fader", "Black", 0, 0);
    return over;
}
