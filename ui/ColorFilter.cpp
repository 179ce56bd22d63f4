/*
 * Lays one colour over the whole picture, through the display when rendering is in hardware and
 * otherwise by adding it to the frame's pixels. The software path reduces the colour to five bits
 * a channel, then picks the 16 or 32 bit routine by pixel size. The 16 bit one relies on tables
 * built for one pixel layout, which m_tableLayout records; they have to match the surface before
 * AddColor16 runs. Where SSE2 is available, blocks of pixels are handled at once and the plain
 * loops finish each row.
 */
#include "ui/ColorFilter.h"

#include "core/Core.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Surface.h"
#include "ui/Draw2D.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum : int32_t {
    kFillSolid = 2,
    kBlendOne = 1,
    kBlendSourceAlpha = 7,
    kBlendInverseSourceAlpha = 9,
};

// The green bits of a 5:6:5 pixel, or of a 5:5:5 one: what the tables say
// the surface holds.
int32_t LayoutOf(const Ondrel::CSurface& surface)
{
    // Mask 0x07E0 covers six bits, 5 to 10, which means 5:6:5; any other green mask is taken as
    // 5:5:5.
    return surface.format.Mask(1) == 0x07E0 ? 16 : 15;
}

}  // namespace

bool CColorFilter::Create(const uint32_t* colour)
{
    SetColor(colour);
    CCore* core = GetCore();
    // Only the 16 bit software path uses the tables. If they cannot be built yet, DrawInSoftware
    // does it at the first draw.
    if (!core->IsRenderHardware())
        if (Ondrel::CSurface* frame = core->GetFrameSurface(); frame && frame->format.BitsPerPixel() == 16)
            BuildAddTables(LayoutOf(*frame));
    return true;
}

void CColorFilter::BuildAddTables(int32_t layout)
{
    if (layout != 16 && layout != 15)
        return;
    // Each table is indexed by a byte that contains its channel along with bits of a neighbour, so
    // every entry first isolates its own bits. The result is stored already shifted into place.
    for (int32_t level = 0; level < 32; ++level) {
        for (int32_t byte = 0; byte < 256; ++byte) {
            // Level 10 on a blue of 25 would be 35 and stops at 31, so it cannot spill into green.
            m_blue[level][byte] = std::min((byte & 31) + level, 31);
            if (layout == 16) {
                // Green has six bits here, so the five bit level is doubled: level 10 on a green
                // of 50 gives 70, held at 63.
                m_green[level][byte] = std::min(2 * level + (byte & 63), 63) << 5;
                // The index is the pixel's high byte, whose low three bits belong to green, hence
                // the shift by 3. In 5:5:5 red sits one bit lower, so the shift is 2 and the mask
                // drops the top bit.
                m_red[level][byte] = std::min((byte >> 3) + level, 31) << 11;
            } else {
                m_green[level][byte] = std::min(level + (byte & 31), 31) << 5;
                m_red[level][byte] = std::min(((byte >> 2) & 31) + level, 31) << 10;
            }
        }
    }
    // Set only once the tables are full, as it is what tells DrawInSoftware that they can be used.
    m_tableLayout = layout;
}

void CColorFilter::AddColor16(uint16_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t width,
                              int32_t height, int32_t pitch) const
{
    // The levels index the tables' 32 rows, so they must be in range before the references below
    // are taken.
    red = std::clamp(red, 0, 31);
    green = std::clamp(green, 0, 31);
    blue = std::clamp(blue, 0, 31);
    const auto& reds = m_red[red];
    const auto& greens = m_green[green];
    const auto& blues = m_blue[blue];
#if defined(__SSE2__)
    // The tables' sums computed eight pixels at a time: each field saturates
    // at its own maximum (the 5:5:5 top bit is dropped, as the tables do).
    const bool wide = m_tableLayout == 16;
    const int redShift = wide ? 11 : 10;
    const __m128i fieldMask5 = _mm_set1_epi16(31);
    const __m128i greenMask = _mm_set1_epi16(wide ? 63 : 31);
    const __m128i redAdd = _mm_set1_epi16(static_cast<int16_t>(red));
    const __m128i greenAdd = _mm_set1_epi16(static_cast<int16_t>(wide ? 2 * green : green));
    const __m128i blueAdd = _mm_set1_epi16(static_cast<int16_t>(blue));
    const __m128i redShiftCount = _mm_cvtsi32_si128(redShift);
#endif
    for (int32_t y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, because it is added to a typed pointer.
        uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        int32_t x = 0;
#if defined(__SSE2__)
        // The sums need no tables but must know the layout; with any other value the whole row
        // goes through the loop below.
        if (m_tableLayout == 16 || m_tableLayout == 15) {
            // A row of 21 pixels takes two blocks of eight here and leaves five for the plain
            // loop, which goes on from the same x.
            for (; x + 8 <= width; x += 8) {
                auto* at = reinterpret_cast<__m128i*>(row + x);
                const __m128i pixel = _mm_loadu_si128(at);
                // The signed minimum is enough, as the largest sum in any field is 63 + 62 = 125.
                // The unaligned load and store let a row start at any address.
                const __m128i b = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(pixel, fieldMask5), blueAdd), fieldMask5);
                const __m128i g = _mm_min_epi16(
                    _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(pixel, 5), greenMask), greenAdd), greenMask);
                const __m128i r = _mm_min_epi16(
                    _mm_add_epi16(_mm_and_si128(_mm_srl_epi16(pixel, redShiftCount), fieldMask5), redAdd),
                    fieldMask5);
                _mm_storeu_si128(at, _mm_or_si128(_mm_or_si128(b, _mm_slli_epi16(g, 5)), _mm_sll_epi16(r, redShiftCount)));
            }
        }
#endif
        for (; x < width; ++x) {
            const uint32_t pixel = row[x];
            // The three entries occupy separate bits, so adding them joins the fields without a
            // carry.
            row[x] = static_cast<uint16_t>(blues[pixel & 0xFF] + greens[(pixel >> 5) & 0xFF] + reds[pixel >> 8]);
        }
    }
}

void CColorFilter::AddColor32(uint32_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t width,
                              int32_t height, int32_t pitch)
{
    // Five bit levels go back to eight bits, so the most that can be added is 31 * 8 = 248. The
    // top byte of the sum stays 0, which leaves each pixel's top byte unchanged.
    const uint32_t add = (uint32_t(std::clamp(red, 0, 31) * 8) << 16) | (uint32_t(std::clamp(green, 0, 31) * 8) << 8) |
                         uint32_t(std::clamp(blue, 0, 31) * 8);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        int32_t x = 0;
#if defined(__SSE2__)
        const __m128i adds = _mm_set1_epi32(static_cast<int32_t>(add));
        for (; x + 4 <= width; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            // Each byte saturates by itself: 200 + 100 gives 255 and nothing carries into the next
            // channel.
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), adds));
        }
#endif
        for (; x < width; ++x) {
            uint32_t pixel = row[x];
            for (int shift : {0, 8, 16}) {
                const uint32_t sum = ((pixel >> shift) & 0xFF) + ((add >> shift) & 0xFF);
                pixel = (pixel & ~(0xFFu << shift)) | (std::min(sum, 255u) << shift);
            }
            row[x] = pixel;
        }
    }
}

void CColorFilter::Draw()
{
    if (GetCore()->IsRenderHardware())
        DrawWithDevice();
    else
        DrawInSoftware();
}

void CColorFilter::DrawWithDevice()
{
    // Everything set from here on is undone by PopStates, so the function must not return in
    // between.
    CDisplay::PushStates(false);
    CDisplay::SetDepthTest(0);
    CDisplay::SetDepthWrite(false);
    CDisplay::SetCullMode(0);
    CDisplay::SetFillMode(kFillSolid);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor::FromARGB(m_colour));
    SetPixelProjection();
    CDisplay::SetBlendEnable(true);
    // Kind 0 adds the colour to the picture; any other kind mixes the two by the colour's alpha,
    // about half and half at 0x80.
    if (m_blendKind == 0)
        CDisplay::SetBlendFunc(kBlendOne, 0, kBlendOne);
    else
        CDisplay::SetBlendFunc(kBlendSourceAlpha, 0, kBlendInverseSourceAlpha);
    CDisplay::SetTexture(0, nullptr);
    const CDisplaySettings& settings = CDisplay::GetSettings();
    DrawRectangle(CViewport(0, 0, settings.width, settings.height), m_colour, true);
    CDisplay::PopStates();
}

// The frame is changed in place (the copies to and from an overlay surface
// would give the same pixels).
void CColorFilter::DrawInSoftware()
{
    Ondrel::CSurface* frame = GetCore()->GetFrameSurface();
    if (!frame)
        return;
    // The lock lasts until the function returns, so it covers the pixel loops, and bits is read
    // only while it is held.
    Ondrel::CSurface::CScopedLock lock(*frame, Ondrel::kSurfaceLockTarget);
    if (!frame->bits)
        return;
    // Five bits are kept for both pixel sizes: 0xC4 is 196 and becomes 24. The alpha byte is not
    // used here.
    const int32_t red = int32_t((m_colour >> 16) & 0xFF) >> 3;
    const int32_t green = int32_t((m_colour >> 8) & 0xFF) >> 3;
    const int32_t blue = int32_t(m_colour & 0xFF) >> 3;
    if (frame->format.BytesPerPixel() == 2) {
        const int32_t layout = LayoutOf(*frame);
        // Rebuilds when Create made no tables or the frame now has the other layout; otherwise the
        // tables are reused from draw to draw.
        if (m_tableLayout != layout)
            BuildAddTables(layout);
        AddColor16(reinterpret_cast<uint16_t*>(frame->bits), red, green, blue, frame->width, frame->height,
                   frame->pitch);
    } else if (frame->format.BytesPerPixel() == 4) {
        // A frame with any other pixel size is left unchanged.
        AddColor32(reinterpret_cast<uint32_t*>(frame->bits), red, green, blue, frame->width, frame->height,
                   frame->pitch);
    }
}
