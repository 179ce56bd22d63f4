/*
 * Draws quads and outlines for the 2D overlays straight through the display's Begin/End calls, in
 * pixel coordinates. SetPixelProjection has to be called first, since the drawing functions set
 * neither transforms nor render states and take texture, blending and filters as the caller left
 * them. Both shapes pass through EmitCorner, so the half-pixel shift is applied in one place.
 */
#include "ui/Draw2D.h"

#include "engine3d/Matrix4.h"
#include "framework/Display.h"

namespace {

constexpr float kHalf = 0.5f;

void EmitCorner(float x, float y, float u, float v, uint32_t colour)
{
    const float uv[2] = {u, v};
    const float position[3] = {x - kHalf, y - kHalf, 0.0f};
    CDisplay::Color(&colour);
    CDisplay::TexCoord2(0, uv);
    CDisplay::Vertex3(position);
}

}  // namespace

void SetPixelProjection()
{
    const CDisplaySettings& settings = CDisplay::GetSettings();
    CMatrix4 projection;
    projection.SetProjection(0.0f, 0.0f, static_cast<float>(settings.width), static_cast<float>(settings.height),
                             0.0f, 1.0f, CDisplay::GetProjectionFlags() | CMatrix4::kOrthographic);
    CDisplay::SetTransform(1, projection);
    CDisplay::SetTransform(2, CMatrix4());
    CDisplay::SetTransform(0, CMatrix4());
}

// Target columns 10 to 25 give edges 10 and 26, sent as 9.5 and 25.5. Texture columns 0 to 15 with
// side 32 give u from 0 to 0.5, so one texel falls on each pixel.
void DrawTextureQuad(const CViewport& target, const CViewport& texture, int32_t tileSize, uint32_t colour)
{
    if (tileSize <= 0)
        return;
    const float side = static_cast<float>(tileSize);
    const float left = static_cast<float>(target.left), top = static_cast<float>(target.top);
    const float right = static_cast<float>(target.right + 1), bottom = static_cast<float>(target.bottom + 1);
    const float u0 = static_cast<float>(texture.left) / side, v0 = static_cast<float>(texture.top) / side;
    const float u1 = static_cast<float>(texture.right + 1) / side, v1 = static_cast<float>(texture.bottom + 1) / side;
    CDisplay::Begin(CDisplay::kTriangleFan);
    EmitCorner(left, top, u0, v0, colour);
    EmitCorner(right, top, u1, v0, colour);
    EmitCorner(right, bottom, u1, v1, colour);
    EmitCorner(left, bottom, u0, v1, colour);
    CDisplay::End();
}

// No 1 is added to right and bottom here, unlike DrawTextureQuad.
void DrawRectangle(const CViewport& rect, uint32_t colour, bool filled)
{
    const float left = static_cast<float>(rect.left), top = static_cast<float>(rect.top);
    const float right = static_cast<float>(rect.right), bottom = static_cast<float>(rect.bottom);
    CDisplay::Begin(filled ? CDisplay::kTriangleFan : CDisplay::kLineLoop);
    EmitCorner(left, top, 0.0f, 0.0f, colour);
    EmitCorner(right, top, 1.0f, 0.0f, colour);
    EmitCorner(right, bottom, 1.0f, 1.0f, colour);
    EmitCorner(left, bottom, 0.0f, 1.0f, colour);
    CDisplay::End();
}
