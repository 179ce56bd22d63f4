/*
 * Cross-fades from the picture on screen to the scene drawn after it. Start captures the old
 * frame, the first Update starts the clock, and each Draw captures the frame just rendered, paints
 * it back opaque and lays the old one over it with falling alpha. Draw must therefore follow the
 * rendering of the new scene. Once progress passes 1, Draw finishes the transition and calls
 * OnEnd.
 */
#include "ui/ScreenTransition.h"

#include "framework/2DTexture.h"
#include "framework/BufferSurface.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/Log.h"
#include "ui/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace {

// Engine numbering of the stage, filter and blend values used here.
enum : int32_t {
    kArgCurrent = 0,
    kArgTexture = 3,
    kOpModulate = 3,
    kFilterPoint = 1,
    kFillSolid = 2,
    kBlendSourceAlpha = 7,
    kBlendInverseSourceAlpha = 9,
    kAddressClamp = 2,
};

C2DTexture* MakePicture()
{
    const CDisplaySettings& settings = CDisplay::GetSettings();
    if (settings.width <= 0 || settings.height <= 0)
        return nullptr;
    C2DTexture* picture = CDisplay::Create2DTexture(uint32_t(settings.width), uint32_t(settings.height),
                                                    settings.backBufferFormat, 1, 0, nullptr);
    if (!picture)
        return nullptr;
    // ReleasePictures gives this reference back.
    picture->AddRef();
    // Opaque black until something is captured into it.
    CBufferSurface black(settings.width, settings.height, CPixelFormat::kA8R8G8B8);
    std::fill_n(reinterpret_cast<uint32_t*>(black.bits), size_t(settings.width) * size_t(settings.height),
                0xFF000000u);
    picture->UpdateLevel(0, black);
    return picture;
}

void Capture(C2DTexture* picture)
{
    if (!picture)
        return;
    try {
        CDisplay::CopyFrameBuffer(picture);
    } catch (const Ondrel::CException& error) {
        // A failed copy does not stop the transition, which goes on with whatever the picture
        // holds.
        LogMessage("%s", error.what());
    }
}

}  // namespace

CScreenTransition::CScreenTransition() { CreatePictures(); }

CScreenTransition::~CScreenTransition() { ReleasePictures(); }

void CScreenTransition::CreatePictures()
{
    ReleasePictures();
    m_old = MakePicture();
    m_new = MakePicture();
}

void CScreenTransition::ReleasePictures()
{
    for (C2DTexture** picture : {&m_old, &m_new}) {
        if (*picture)
            (*picture)->Release();
        *picture = nullptr;
    }
}

void CScreenTransition::ReleaseResources() { ReleasePictures(); }

// The new pictures start black, so a fade interrupted by a reset continues from black instead of
// the old frame.
void CScreenTransition::RestoreResources() { CreatePictures(); }

void CScreenTransition::Start()
{
    // -1 marks a clock not yet started, so time spent between Start and the first Update is not
    // counted.
    m_startTime = -1;
    Capture(m_old);
    m_drawing = false;
    m_finished = false;
}

bool CScreenTransition::Finish()
{
    const bool was = m_finished;
    if (!m_finished) {
        m_progress = 1.0f;
        m_finished = true;
    }
    return was;
}

bool CScreenTransition::Update(int32_t now)
{
    if (m_startTime == -1) {
        m_drawing = true;
        m_startTime = now;
    }
    if (!m_drawing) {
        m_progress = 0.0f;
        return m_drawing;
    }
    // A clock stepping back counts as no time; no duration ends at once.
    const int32_t elapsed = std::max(0, now - m_startTime);
    m_progress = m_duration > 0 ? static_cast<float>(elapsed) / static_cast<float>(m_duration) : 2.0f;
    return m_drawing;
}

int32_t CScreenTransition::AlphaOf(float progress)
{
    if (!(progress >= 0.0f && progress <= 1.0f))
        return 255;
    // Progress 0 gives 255, 0.25 gives 255 - 63 = 192 and 1 gives 0. The negated range test above
    // also catches NaN.
    const int32_t alpha = 255 - static_cast<int32_t>(std::floor(progress * 255.0f));
    return (alpha < 0 || alpha > 255) ? 255 : alpha;
}

bool CScreenTransition::CheckOver()
{
    // Exactly 1 is still running: with a duration of 1000, an elapsed 1000 is not over and 1001
    // is. Finish then sets progress to 1, so asking again before the next Update can answer false.
    const bool over = !(m_progress >= 0.0f && m_progress <= 1.0f);
    if (over && !m_finished)
        Finish();
    return over;
}

void CScreenTransition::BeginDraw(int32_t alpha)
{
    CDisplay::PushStates(false);
    SetPixelProjection();
    CDisplay::SetCullMode(0);
    CDisplay::SetFillMode(kFillSolid);
    CDisplay::SetDepthTest(0);
    CDisplay::SetDepthWrite(false);
    CDisplay::EnableConstantColor(true);
    // White leaves the colours alone, so only alpha changes. At 192, an opaque texel mixes about
    // 75% old picture with 25% new.
    CDisplay::SetConstantColor(CColor(1.0f, 1.0f, 1.0f, static_cast<float>(alpha) / 255.0f));
    CDisplay::SetStageOps(0, kArgTexture, kOpModulate, kArgCurrent, kArgTexture, kOpModulate, kArgCurrent);
    CDisplay::SetTextureFilter(0, kFilterPoint, kFilterPoint, 0);
    // DrawPicture's coordinates reach half a texel past 1; clamping keeps the right and bottom
    // edges from wrapping round.
    CDisplay::SetTextureAddress(0, kAddressClamp, kAddressClamp, kAddressClamp);
    CDisplay::SetBlendFunc(kBlendSourceAlpha, 0, kBlendInverseSourceAlpha);
}

// A quad over the whole display, its texture shifted by half a texel.
void CScreenTransition::DrawPicture(C2DTexture* picture)
{
    const CDisplaySettings& settings = CDisplay::GetSettings();
    if (!picture || settings.width <= 0 || settings.height <= 0)
        return;
    CDisplay::SetTexture(0, picture);
    const float width = static_cast<float>(settings.width), height = static_cast<float>(settings.height);
    // Position x samples (x + 0.5) / width, the middle of texel x: at width 640, x = 639 reads
    // 639.5 / 640. Point filtering then copies texels one to one.
    const float du = 0.5f / width, dv = 0.5f / height;
    const float corners[4][4] = {
        {0.0f, 0.0f, du, dv}, {width, 0.0f, du + 1.0f, dv}, {width, height, du + 1.0f, dv + 1.0f},
        {0.0f, height, du, dv + 1.0f}};
    CDisplay::Begin(CDisplay::kTriangleFan);
    for (const auto& corner : corners) {
        CDisplay::TexCoord2(0, corner + 2);
        const float position[3] = {corner[0], corner[1], 0.0f};
        CDisplay::Vertex3(position);
    }
    CDisplay::End();
}

void CScreenTransition::EndDraw() { CDisplay::PopStates(); }

void CScreenTransition::CaptureNew() { Capture(m_new); }

bool CScreenTransition::Draw()
{
    // Has to precede AlphaOf, since Finish pulls an overshot progress back: 1016 elapsed of 1000
    // gives 1.016, which becomes 1 and alpha 0, so the closing frame shows the new picture alone.
    const bool over = CheckOver();
    if (m_drawing) {
        CaptureNew();
        BeginDraw(AlphaOf(m_progress));
        CDisplay::SetBlendEnable(false);
        DrawPicture(m_new);
        CDisplay::SetBlendEnable(true);
        DrawPicture(m_old);
        EndDraw();
    }
    if (over)
        OnEnd();
    return over;
}
