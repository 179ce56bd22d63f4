/*
 * Loads fonts, measures text and draws it on the display with per-pixel alpha. DrawText measures
 * the text, has RenderText draw it on a scratch surface over plain black or white, and
 * DrawTextTexture then turns that picture into alpha tiles and blends them at the target position.
 * Each layout, measured or drawn, goes through RunLayout, which writes its settings into the one
 * shared text manager, so two layouts must not run at the same time. Init has to load the fonts
 * first, because layouts refer to them by index.
 */
#include "ui/FontManager.h"

#include "core/Core.h"
#include "files/text/Dudiri.h"
#include "framework/Color.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/DirectDrawSurface.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "framework/Surface.h"
#include "platform/CodePage.h"
#include "platform/FreeTypeFont.h"
#include "platform/FreeTypeTextDevice.h"
#include "ui/Draw2D.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>

namespace {

// Engine numbering of the stage, filter and blend values used here.
enum : int32_t {
    kArgCurrent = 0,
    kArgTexture = 3,
    kOpModulate = 3,
    kFilterPoint = 1,
    kBlendSourceAlpha = 7,
    kBlendInverseSourceAlpha = 9,
    kAddressClamp = 2,
};

// The B key: in developer mode, holding it shows the text tiles unblended.
constexpr int32_t kKeyB = 48;
constexpr uint32_t kOutlineRed = 0xFFFF0000u;
// TileSide doubles from 16 up to this side; larger texts are split into several tiles.
constexpr int32_t kLargestTile = 256;

uint8_t Red(uint32_t argb) { return static_cast<uint8_t>(argb >> 16); }
uint8_t Green(uint32_t argb) { return static_cast<uint8_t>(argb >> 8); }
uint8_t Blue(uint32_t argb) { return static_cast<uint8_t>(argb); }
// This is the strongest channel, not a weighted luminance: pure blue 0x0000FF has brightness 255
// and so counts as light.
int32_t Brightness(uint32_t argb) { return std::max({Red(argb), Green(argb), Blue(argb)}); }

// Text counts as dark up to 128 and is drawn over white, else over black.
bool IsDark(uint32_t argb) { return Brightness(argb) <= 128; }

bool IsColour32(const Ondrel::CSurface& surface) { return surface.format.BitsPerPixel() == 32; }

// Rounds up for values from 0 on: 300 pixels in tiles of 256 need 2 tiles, 256 pixels need 1.
int32_t CeilDiv(int32_t value, int32_t by) { return (value + by - 1) / by; }

// Pixels from a 32-bit surface: the device context that lays out and draws.
Platform::SLockedPixels PixelsOf(const Ondrel::CSurface& surface)
{
    return {reinterpret_cast<uint32_t*>(surface.bits), surface.width, surface.height, surface.pitch};
}

// The area's right and bottom are the last pixels filled, not one past them. The surface has to be
// locked by the caller, since rows are written through its pixel pointer.
void FillArea(Ondrel::CSurface& surface, const CViewport& area, uint32_t argb)
{
    const auto [clipped, any] = CViewport::Intersect(area, surface.Bounds());
    if (!any)
        return;
    for (int32_t y = clipped.top; y <= clipped.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(surface.PixelAt(clipped.left, y));
        std::fill_n(row, clipped.Width(), argb);
    }
}

}  // namespace

// The zones a layout added to a list from index `first` on, folded.
struct LineFold {
    int32_t count = 0;
    Platform::RECT first;
    Platform::RECT last;
    // The bounds start at the opposite extremes so that the first rectangle replaces them. While
    // count is 0 they hold no usable values, so callers test count first.
    int32_t left = std::numeric_limits<int32_t>::max();
    int32_t top = std::numeric_limits<int32_t>::max();
    int32_t right = std::numeric_limits<int32_t>::min();
    int32_t bottom = std::numeric_limits<int32_t>::min();
};

namespace {

// Starting at `first` skips zones the caller's list already held, so the fold covers just the
// latest layout.
LineFold FoldLines(const CTextZoneList& zones, int first)
{
    LineFold fold;
    for (int i = first; i < zones.GetCount(); ++i) {
        Platform::RECT rect;
        zones.GetRect(i, &rect);
        if (fold.count == 0)
            fold.first = rect;
        fold.last = rect;
        ++fold.count;
        fold.left = std::min(fold.left, rect.left);
        fold.top = std::min(fold.top, rect.top);
        fold.right = std::max(fold.right, rect.right);
        fold.bottom = std::max(fold.bottom, rect.bottom);
    }
    return fold;
}

// Bytes of `count` characters from text, within the text.
int32_t BytesOf(const char* text, int32_t count)
{
    // Characters may take more than one byte, so the text is walked with CharNext instead of
    // adding count. The walk stops at the terminator when the text is shorter.
    const char* p = text;
    for (int32_t i = 0; i < count && *p != 0; ++i)
        p = Platform::CharNext(p);
    return static_cast<int32_t>(p - text);
}

// Characters of the first `length` bytes of text.
int32_t CharactersOf(const char* text, int32_t length)
{
    // A character that starts inside the length is counted whole, even if its last byte lies
    // beyond it.
    int32_t count = 0;
    for (const char* p = text; p < text + length && *p != 0; p = Platform::CharNext(p))
        ++count;
    return count;
}

// One device without pixels, built on the first call and shared by all measuring, where only the
// layout matters.
Platform::CFreeTypeTextDevice& MeasuringDevice()
{
    static Platform::CFreeTypeTextDevice device(Platform::SLockedPixels{});
    return device;
}

}  // namespace

// m_text refers to the object m_textManager owns, so m_textManager must be declared before it in
// the class; members are initialised in declaration order.
CFontManager::CFontManager() : m_textManager(std::make_unique<CTextManager>()), m_text(*m_textManager) {}

CFontManager::~CFontManager() { ReleaseFonts(); }

void CFontManager::SetLayoutDefaults()
{
    m_text.marginLeft = m_text.marginRight = m_text.marginTop = m_text.marginBottom = 0;
    m_text.horizontalAlign = CTextManager::kNatural;
    m_text.verticalAlign = CTextManager::kTop;
    m_text.lineSpacingPercent = 100;
    m_text.lineSpacingAdd = 1;
    m_text.transparent = 1;
    m_text.breakAnywhere = true;
    m_text.font.lineEnd = CTextFont::kLineEndCrLf;
}

// May be called again: the library is started once, and the fonts of the earlier call are released
// before the new ones are made. A missing record or a font that can't be created ends the loading
// with false, while the fonts made up to then stay loaded until the next ReleaseFonts.
bool CFontManager::Init(uint8_t count, const FontRecord* records, int32_t characterSet)
{
    if (!m_libraryStarted && !m_text.Initialize(kDudiriVersion))
        return false;
    m_libraryStarted = true;
    SetLayoutDefaults();
    ReleaseFonts();
    m_characterSet = characterSet;
    // Reserving the full count keeps emplace_back from moving fonts already stored. Each record's
    // faceName points into its font's own string, and a short string may keep its characters
    // inside the object, so a move would leave that pointer dangling.
    m_fonts.reserve(count);
    for (uint8_t i = 0; i < count; ++i) {
        if (!records || !records[i].faceName)
            return false;
        const FontRecord& record = records[i];
        m_text.font.description = {record.height, 0, 0, 0, record.weight, record.italic, record.underline,
                                   record.strikeOut, characterSet, 0, 0, 4, 2, record.faceName};
        Platform::HFONT handle = m_text.font.CreateFont();
        if (!handle)
            return false;
        Font& font = m_fonts.emplace_back(Font{record, record.faceName, handle});
        // The copied record still points at the caller's name; it is redirected to the copy stored
        // here so that the caller may free its own.
        font.record.faceName = font.faceName.c_str();
    }
    return true;
}

// The font handles are owned by this object. The list is cleared after deleting them, so a second
// call, such as the one from the destructor, deletes nothing twice.
void CFontManager::ReleaseFonts()
{
    for (Font& font : m_fonts)
        Platform::DeleteObject(font.handle);
    m_fonts.clear();
}

const char* CFontManager::VisibleText(const char* text) const
{
    if (m_firstVisibleLine <= 0 || !m_lineList || m_firstVisibleLine >= m_lineList->GetCount())
        return text;
    const char* start = nullptr;
    if (!m_lineList->GetId(m_firstVisibleLine, &start) || !start)
        return text;
    // A line list of another text is not followed outside this one.
    const size_t length = std::strlen(text);
    // The terminator itself is accepted as a start and gives an empty text.
    if (start < text || start > text + length)
        return text;
    return start;
}

// Copies the layout into m_text and runs it on dc. The font index isn't checked here, so public
// methods test it with Accepts first. After the call m_text.text still holds the caller's pointer,
// valid only as long as that string lives.
bool CFontManager::RunLayout(const Layout& layout, Platform::CDeviceContext& dc, CTextZoneList* zones,
                             CTextSpanList* spans)
{
    const char* text = VisibleText(layout.text);
    m_text.layout = {layout.left, layout.top, layout.right, layout.bottom};
    m_text.text = text;
    m_text.textLength = static_cast<int32_t>(std::strlen(text));
    m_text.horizontalAlign = layout.horizontalAlign;
    m_text.verticalAlign = layout.verticalAlign;
    // The alpha of the colour is dropped at this point; only the three channels reach the text
    // manager.
    m_text.textColor = Platform::Rgb(Red(layout.colour), Green(layout.colour), Blue(layout.colour));
    m_text.transparent = 1;
    m_text.draw = layout.draw;
    m_text.font.Select(dc, m_fonts[layout.font].handle);
    m_text.font.lineEnd = CTextFont::kLineEndCrLf;
    const bool laidOut = m_text.DrawText(dc, zones, spans);
    // The flag is put back to true because m_text is shared and a measuring run may have turned it
    // off.
    m_text.draw = true;
    return laidOut;
}

// The surface only decides whether a layout is run; neither its size nor its pixels are used.
bool CFontManager::Measure(const Layout& layout, Ondrel::CSurface* surface, CTextZoneList* zones,
                           CTextSpanList* spans)
{
    // Without a surface there is nothing to lay out on: no line, no failure.
    if (!surface)
        return true;
    return RunLayout(layout, MeasuringDevice(), zones, spans);
}

// The box is both input and result: it bounds the layout, then receives the extent of the lines
// found. If no line is laid out it stays unchanged and the result is still true.
bool CFontManager::ComputeTextBox(TextBox* box, Ondrel::CSurface* surface, const char* text, uint8_t font,
                                  int32_t horizontalAlign, int32_t verticalAlign, bool)
{
    if (!box || !Accepts(text, font))
        return false;
    CCore* core = GetCore();
    if (surface && surface == core->GetFrameSurface() && ScratchSurface())
        surface = ScratchSurface();
    const int32_t screenWidth = core->GetScreenWidth(), screenHeight = core->GetScreenHeight();
    Layout layout;
    layout.left = box->x;
    layout.top = box->y;
    // A width of -1, or one above the screen's, makes the screen edge the right bound whatever x
    // is. On a 640 wide screen, x 100 gives right 300 for width 200, and 640 for width -1.
    layout.right = (box->w == -1 || box->w > screenWidth) ? screenWidth : box->x + box->w;
    layout.bottom = (box->h == -1 || box->h > screenHeight) ? screenHeight : box->y + box->h;
    layout.text = text;
    layout.font = font;
    layout.horizontalAlign = horizontalAlign;
    layout.verticalAlign = verticalAlign;
    CTextZoneList zones;
    if (!Measure(layout, surface, &zones, nullptr))
        return false;
    const LineFold fold = FoldLines(zones, 0);
    m_lineCount = fold.count;
    if (fold.count == 0)
        return true;
    // The position is stored before the size, which is worked out from the new x and y.
    box->x = fold.left;
    box->y = fold.top;
    box->w = fold.right - box->x + 1;
    box->h = fold.bottom - box->y + 1;
    return true;
}

// Lays the text out from (0, 0). New lines are appended to the caller's list if there is one, else
// to a temporary list, and just these are folded.
LineFold CFontManager::MeasureLines(int32_t width, int32_t height, Ondrel::CSurface* surface, const char* text,
                                    uint8_t font, int32_t horizontalAlign, int32_t verticalAlign, CTextZoneList* lines)
{
    Layout layout;
    layout.right = width;
    layout.bottom = height;
    layout.text = text;
    layout.font = font;
    layout.horizontalAlign = horizontalAlign;
    layout.verticalAlign = verticalAlign;
    CTextZoneList temporary;
    CTextZoneList& zones = lines ? *lines : temporary;
    const int first = zones.GetCount();
    Measure(layout, surface, &zones, nullptr);
    const LineFold fold = FoldLines(zones, first);
    m_lineCount = fold.count;
    return fold;
}

int32_t CFontManager::MeasureTextHeight(int32_t width, Ondrel::CSurface* surface, const char* text, uint8_t font,
                                        int32_t horizontalAlign, int32_t verticalAlign, bool, CTextZoneList* lines)
{
    if (!Accepts(text, font))
        return 0;
    const LineFold fold =
        MeasureLines(width, kMeasureBottom, surface, text, font, horizontalAlign, verticalAlign, lines);
    // Taking the difference removes any offset the vertical alignment gave the lines. Lines at 0
    // to 18 and 19 to 37 give a height of 37.
    return fold.count ? fold.last.bottom - fold.first.top : 0;
}

CViewport CFontManager::MeasureTextRect(int32_t width, int32_t height, Ondrel::CSurface* surface, const char* text,
                                        uint8_t font, int32_t horizontalAlign, int32_t verticalAlign, bool,
                                        CTextZoneList* lines)
{
    if (!Accepts(text, font))
        return CViewport(0, 0, 0, 0);
    const LineFold fold = MeasureLines(width, height, surface, text, font, horizontalAlign, verticalAlign, lines);
    if (fold.count == 0)
        return CViewport(0, 0, 0, 0);
    // Left and right span the widest extent over all lines, while top and bottom come from the
    // first and last line. The 1 taken off turns the edges into last pixels, as CViewport expects:
    // a right edge of 60 becomes 59.
    return CViewport(fold.left, fold.first.top, fold.right - 1, fold.last.bottom - 1);
}

// A missing surface, one that isn't 32-bit, or one without pixels after locking is skipped with
// true; false means that the text or font was refused. The outcome of the layout itself isn't
// reported.
bool CFontManager::RenderText(Ondrel::CSurface* surface, const char* text, uint8_t font, const uint32_t* colour,
                              int32_t width, int32_t height, int32_t horizontalAlign, int32_t verticalAlign, bool,
                              const CViewport* area)
{
    if (!Accepts(text, font))
        return false;
    if (!surface || !IsColour32(*surface))
        return true;
    const uint32_t argb = colour ? *colour : 0xFF000000u;
    // The lock must come before bits is tested and handed to the device, and it lasts until the
    // text is drawn.
    Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockTarget);
    if (!surface->bits)
        return true;
    // The background is chosen by the same IsDark test as in ConvertTextToAlpha, which measures
    // each pixel's distance from it. If the two choices differed, the empty background would come
    // out as opaque.
    FillArea(*surface, area ? *area : CViewport(0, 0, width - 1, height - 1),
             IsDark(argb) ? 0xFFFFFFFFu : 0xFF000000u);
    Platform::CFreeTypeTextDevice dc(PixelsOf(*surface));
    Layout layout;
    layout.right = width;
    layout.bottom = height;
    layout.text = text;
    layout.font = font;
    layout.horizontalAlign = horizontalAlign;
    layout.verticalAlign = verticalAlign;
    layout.draw = true;
    layout.colour = argb;
    RunLayout(layout, dc, nullptr, nullptr);
    return true;
}

bool CFontManager::DrawText(Ondrel::CSurface* surface, const char* text, uint8_t font, const uint32_t* colour,
                            int32_t x, int32_t y, int32_t width, int32_t height, int32_t horizontalAlign,
                            int32_t verticalAlign, bool locked)
{
    if (!Accepts(text, font))
        return false;
    Ondrel::CSurface* scratch = ScratchSurface();
    // The largest tile is asked for only to find out early whether tiles can be had;
    // DrawTextTexture fetches the size it needs.
    if (!scratch || !TileTexture(kLargestTile).texture)
        return false;
    const CViewport measured =
        MeasureTextRect(width, height, surface, text, font, horizontalAlign, verticalAlign, locked, nullptr);
    const Ondrel::CSurface& extent = surface ? *surface : *scratch;
    if (measured.bottom < 0 || measured.top > extent.height - 1 || measured.left > extent.width - 1 ||
        measured.right < 0)
        return true;
    // Clamped to the surface, and to the scratch surface the text goes through.
    const auto [onSurface, any] = CViewport::Intersect(measured, extent.Bounds());
    const auto [area, visible] = CViewport::Intersect(onSurface, scratch->Bounds());
    if (!any || !visible)
        return true;
    const uint32_t argb = colour ? *colour : 0xFF000000u;
    // Text is rendered at its layout position, without x and y, which are added when the tiles are
    // drawn. Passing the visible area limits the background fill to the pixels that will be read
    // back.
    RenderText(scratch, text, font, &argb, width, height, horizontalAlign, verticalAlign, false, &area);
    // Alpha is forced to 255, so a colour given without one, such as 0x00FF8000, is drawn as
    // 0xFFFF8000 and not invisibly.
    const uint32_t opaque = argb | 0xFF000000u;
    DrawTextTexture(*scratch, area, x, y, &opaque);
    return true;
}

// On success the spans passed in are replaced by one record for each rectangle the layout
// produced, so their number may change. If a span is refused or the layout fails, the caller's
// list is left as it was.
bool CFontManager::LayoutSpans(const TextBox* box, Ondrel::CSurface* surface, const char* text,
                               std::vector<TextSpanRecord>& spans, uint8_t font, int32_t horizontalAlign,
                               int32_t verticalAlign, bool)
{
    if (!box || !Accepts(text, font))
        return false;
    CTextSpanList list;
    const size_t textLength = std::strlen(text);
    for (const TextSpanRecord& span : spans) {
        // The first two tests keep the casts to size_t from wrapping. In a text of 10 bytes a span
        // at offset 8 may have length 2, but length 3 reaches 11 and is refused.
        const bool inside = span.text >= text && span.length >= 0 &&
                            static_cast<size_t>(span.text - text) + static_cast<size_t>(span.length) <= textLength;
        if (!inside || !list.AddSpan(span.text, CharactersOf(span.text, span.length), span.value)) {
            list.Clear();
            return false;
        }
    }
    Layout layout;
    layout.left = box->x;
    layout.top = box->y;
    layout.right = box->x + box->w;
    layout.bottom = box->y + box->h;
    layout.text = text;
    layout.font = font;
    layout.horizontalAlign = horizontalAlign;
    layout.verticalAlign = verticalAlign;
    if (!Measure(layout, surface, nullptr, &list))
        return false;
    spans.clear();
    for (const CTextSpanRect* rect = list.GetFirstRect(); rect; rect = list.GetNextRect()) {
        TextSpanRecord& record = spans.emplace_back();
        record.value = rect->span ? rect->span->value : 0;
        // The layout counts characters and the records count bytes, so the count is converted back
        // here, as CharactersOf converted it on the way in.
        record.length = BytesOf(rect->start, rect->count);
        record.piece.assign(rect->start, static_cast<size_t>(record.length));
        // The edges are copied as laid out; no 1 is taken off right and bottom as in
        // MeasureTextRect.
        record.rect = CViewport(rect->rect.left, rect->rect.top, rect->rect.right, rect->rect.bottom);
    }
    return true;
}

// The comparison is strict, so a text of 15 pixels gets side 16 but one of 16 gets 32. A size of
// 300 returns 256, and the text is then split.
int32_t CFontManager::TileSide(int32_t width, int32_t height)
{
    const int32_t larger = std::max(width, height);
    for (int32_t side = 16; side < kLargestTile; side *= 2)
        if (larger < side)
            return side;
    return kLargestTile;
}

// Cuts the area into squares of one side and reuses a single tile for all of them, so each piece
// has to be drawn before the next is converted. Area is in source pixels; x and y shift it to its
// place on the display.
void CFontManager::DrawTextTexture(Ondrel::CSurface& source, const CViewport& area, int32_t x, int32_t y,
                                   const uint32_t* colour)
{
    if (area.IsEmpty() || !IsColour32(source))
        return;
    const int32_t side = TileSide(area.Width(), area.Height());
    const TextTile tile = TileTexture(side);
    if (!tile.surface || !tile.texture || tile.side < side || !IsColour32(*tile.surface))
        return;
    const uint32_t argb = colour ? *colour : 0xFF000000u;
    const bool showTiles = GetCore()->IsDevMode() && GetKeyboard().IsKeyDown(kKeyB);
    // Pairs with PopStates at the end; an early return between the two would leave the overlay
    // states set for later drawing.
    CDisplay::PushStates(false);
    SetPixelProjection();
    CDisplay::SetTexture(0, tile.texture);
    CDisplay::SetTextureAddress(0, kAddressClamp, kAddressClamp, kAddressClamp);
    CDisplay::SetTextureFilter(0, kFilterPoint, kFilterPoint, 0);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetBlendEnable(!showTiles);
    CDisplay::SetCullMode(0);
    CDisplay::SetDepthTest(0);
    CDisplay::SetDepthWrite(false);
    for (int32_t row = 0; row < CeilDiv(area.Height(), side); ++row) {
        for (int32_t column = 0; column < CeilDiv(area.Width(), side); ++column) {
            const int32_t left = area.left + column * side, top = area.top + row * side;
            // Trims the last column and row to the area: a width of 300 with side 256 gives pieces
            // of 256 and 44 pixels.
            const auto [piece, any] =
                CViewport::Intersect(CViewport(left, top, left + side - 1, top + side - 1), area);
            if (!any)
                continue;
            {
                // The inner block ends both locks before the tile is drawn as a texture. They are
                // also released when a surface has no pixels and the piece is skipped.
                Ondrel::CSurface::CScopedLock sourceLock(source, Ondrel::kSurfaceLockSource);
                Ondrel::CSurface::CScopedLock tileLock(*tile.surface, Ondrel::kSurfaceLockTarget);
                if (!source.bits || !tile.surface->bits)
                    continue;
                ConvertTextToAlpha(reinterpret_cast<const uint32_t*>(source.PixelAt(piece.left, piece.top)),
                                   source.pitch, reinterpret_cast<uint32_t*>(tile.surface->bits), tile.surface->pitch,
                                   piece.Width(), piece.Height(), argb);
            }
            CDisplay::SetConstantColor(CColor::FromARGB(argb));
            // Tile pixels are white and carry the text's shape in alpha, so the text colour comes
            // in here by multiplying the texture with the current colour.
            CDisplay::SetStageOps(0, kArgTexture, kOpModulate, kArgCurrent, kArgTexture, kOpModulate, kArgCurrent);
            CDisplay::SetBlendFunc(kBlendSourceAlpha, 0, kBlendInverseSourceAlpha);
            const CViewport target(piece.left + x, piece.top + y, piece.right + x, piece.bottom + y);
            // Only the converted part of the tile is shown. The rest may still hold an earlier
            // piece, and point filtering keeps it from bleeding in at the edges.
            DrawTextureQuad(target, CViewport(0, 0, piece.Width() - 1, piece.Height() - 1), side, argb);
        }
    }
    // The texture is removed first so that the outline around the whole text appears in plain red.
    if (showTiles) {
        CDisplay::SetTexture(0, nullptr);
        CDisplay::SetConstantColor(CColor::FromARGB(kOutlineRed));
        DrawRectangle(CViewport(area.left + x, area.top + y, area.right + x, area.bottom + y), kOutlineRed, false);
    }
    CDisplay::PopStates();
}

namespace {

// What turns one pixel into a tile pixel: the dominant channel's distance
// from the background side (value, or 255 - value for dark text, by the
// flip), times the scale, divided by the colour's own distance through its
// rounded-up reciprocal (exact for every product up to 255 * 255), at most
// 255; the exact colour is opaque.
struct SAlphaRule {
    int shift;
    uint32_t flip;
    uint32_t scale;
    uint32_t reciprocal;
    uint32_t exact;

    uint32_t Convert(uint32_t pixel) const
    {
        // The top byte is dropped so that the comparison with the exact colour depends on the
        // three channels alone.
        pixel &= 0xFFFFFFu;
        // For a byte, XOR with 255 equals 255 minus the value, so one expression serves both
        // backgrounds.
        const uint32_t distance = ((pixel >> shift) & 0xFFu) ^ flip;
        // For light text of strength 200, a pixel of 100 gives 100 * 192 / 200 = 96. For black
        // text a pixel of 128 has distance 127 and gives 127 * 255 / 255 = 127.
        const uint64_t quotient = (static_cast<uint64_t>(distance * scale) * reciprocal) >> 32;
        const uint32_t alpha = static_cast<uint32_t>(std::min<uint64_t>(quotient, 255));
        return pixel == exact ? 0xFFFFFFFFu : (alpha << 24) | 0xFFFFFFu;
    }
};

// Four pixels at a time go through SSE2 and the remainder through Convert. Both paths must give
// identical results, so a change to the rule has to be made in both.
void ConvertRow(const SAlphaRule& rule, const uint32_t* in, uint32_t* out, int32_t width)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i colourMask = _mm_set1_epi32(0xFFFFFF);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i flip = _mm_set1_epi32(static_cast<int32_t>(rule.flip));
    const __m128i scale = _mm_set1_epi32(static_cast<int32_t>(rule.scale));
    const __m128i reciprocal = _mm_set1_epi32(static_cast<int32_t>(rule.reciprocal));
    const __m128i exact = _mm_set1_epi32(static_cast<int32_t>(rule.exact));
    const __m128i most = _mm_set1_epi32(255);
    const __m128i white = _mm_set1_epi32(0xFFFFFF);
    const __m128i shift = _mm_cvtsi32_si128(rule.shift);
    for (; x + 4 <= width; x += 4) {
        const __m128i pixel =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), colourMask);
        const __m128i distance = _mm_xor_si128(_mm_and_si128(_mm_srl_epi32(pixel, shift), byteMask), flip);
        const __m128i product = _mm_mullo_epi16(distance, scale);  // at most 65025: the high halves stay 0
        // _mm_mul_epu32 multiplies only lanes 0 and 2 into 64-bit products. The shift by 32 leaves
        // each quotient in its own lane.
        const __m128i even = _mm_srli_epi64(_mm_mul_epu32(product, reciprocal), 32);
        // Lanes 1 and 3 are moved down to be multiplied. The high halves of their products already
        // lie in lanes 1 and 3, so a mask is enough and no shift back is needed.
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(product, 32), reciprocal);
        const __m128i quotient = _mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0)));
        const __m128i alpha = _mm_min_epi16(quotient, most);  // below 1024: fits the low halves
        const __m128i converted = _mm_or_si128(_mm_slli_epi32(alpha, 24), white);
        // A match sets all 32 bits of the lane, and OR-ing it in yields the opaque white that
        // Convert returns for the exact colour.
        const __m128i isExact = _mm_cmpeq_epi32(pixel, exact);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(converted, isExact));
    }
#endif
    for (; x < width; ++x)
        out[x] = rule.Convert(in[x]);
}

}  // namespace

// Pitches count pixels, not bytes. Alpha is judged by the colour's strongest channel alone, with
// green preferred on ties, so a grey text is read through green.
void CFontManager::ConvertTextToAlpha(const uint32_t* source, int32_t sourcePitch, uint32_t* target,
                                      int32_t targetPitch, int32_t width, int32_t height, uint32_t colour)
{
    const bool dark = IsDark(colour);
    const int32_t red = Red(colour), green = Green(colour), blue = Blue(colour);
    SAlphaRule rule{16, dark ? 0xFFu : 0u, dark ? 255u : 192u, 0, colour & 0xFFFFFFu};
    uint32_t dominant = static_cast<uint32_t>(red);
    if (green >= red && green >= blue) {
        rule.shift = 8;
        dominant = static_cast<uint32_t>(green);
    } else if (blue >= red && blue >= green) {
        rule.shift = 0;
        dominant = static_cast<uint32_t>(blue);
    }
    // The colour's own distance is at least 127: light text is above 128,
    // dark text at most 128. A pixel beyond the colour (darker than dark
    // text) is as opaque as the colour.
    const uint32_t range = dominant ^ rule.flip;
    // Rounding up matters: for range 200 the reciprocal is 21474837, and 200 * 192 gives exactly
    // 192. Rounded down to 21474836 the same product would give 191.
    rule.reciprocal = static_cast<uint32_t>(((uint64_t{1} << 32) + range - 1) / range);
    for (int32_t y = 0; y < height; ++y)
        ConvertRow(rule, source + static_cast<ptrdiff_t>(y) * sourcePitch,
                   target + static_cast<ptrdiff_t>(y) * targetPitch, width);
}

// A surface source set in m_targets takes precedence over the core's own text surface; TileTexture
// follows the same order for tiles.
Ondrel::CSurface* CFontManager::ScratchSurface() const
{
    if (m_targets.scratch)
        return m_targets.scratch();
    return GetCore()->GetTextSurface();
}

TextTile CFontManager::TileTexture(int32_t side) const
{
    if (m_targets.tile)
        return m_targets.tile(side);
    // The core's cursor surface of this side serves as the tile, so drawing text overwrites its
    // pixels. Without a surface or texture the empty tile makes DrawText return false and
    // DrawTextTexture draw nothing.
    Ondrel::CDirectDrawSurface* surface = GetCore()->GetCursorSurface(side);
    if (!surface || !surface->Texture())
        return {};
    return {surface, surface->Texture(), surface->width};
}
