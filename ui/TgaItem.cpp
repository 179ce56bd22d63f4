/*
 * Loads a TGA picture into a 16-bit surface, or a checkerboard if that fails, and stretches it
 * onto the item's target. Create fills m_picture first and derives the item's size from it, then
 * sets m_created, without which OnPaint draws nothing. TargetRect works out the covered pixels
 * afresh at each paint, so the picture follows the screen and interface viewport sizes.
 */
#include "ui/TgaItem.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/Surface.h"
#include "framework/SurfaceBlit.h"
#include "framework/Tga.h"

#include <cmath>

namespace {

constexpr int32_t kSubstituteSide = 32;
constexpr int32_t kCheckerCell = 2;
// Pictures larger than this on either side are refused before any pixel is read.
constexpr int32_t kLargestSide = 8192;

}  // namespace

CTgaItem::~CTgaItem() { CTgaItem::Release(); }

void CTgaItem::MakeCheckerboard()
{
    m_picture.Create(kSubstituteSide, kSubstituteSide, CPixelFormat::kR8G8B8, 0, 1);
    Ondrel::CSurface::FillCheckerboard(m_picture, kCheckerCell);
}

bool CTgaItem::ReadPicture(const char* file)
{
    CFileManager& files = GetCore()->GetFileManager();
    std::istream* in = files.OpenStream(file, kStreamInput | kStreamBinary);
    if (!in)
        return false;
    DebugTrace << "Loading : " << file << std::endl;
    CMipSurface image;
    CMipSurface palette;
    bool read = TgaLoad(*in, image, palette);
    // Closed before the result is judged, so both the failing and the succeeding path leave no
    // stream open.
    files.CloseStream(in);
    read = read && image.width > 0 && image.height > 0 && image.width <= kLargestSide && image.height <= kLargestSide;
    if (!read) {
        LogMessage("Erreur( CTgaItem \\ Create ) : Erreur lecture image %s !", file);
        return false;
    }
    // The flag chooses the surface format and the conversion together: pictures with a palette get
    // a format with one alpha bit, the others 5-6-5.
    const bool mapped = (image.format.Flags() & 0x40) != 0;
    m_picture.Create(image.width, image.height, mapped ? CPixelFormat::kA1R5G5B5 : CPixelFormat::kR5G6B5, 0, 1);
    if (mapped)
        Ondrel::CSurface::ConvertWithPalette(m_picture, image, palette);
    else
        Ondrel::CSurface::Convert(m_picture, image);
    return true;
}

// The surface argument is ignored; painting goes to m_target.
bool CTgaItem::Create(const char* name, const char* file, Ondrel::CSurface*, float x, float y, const uint32_t& colour)
{
    m_created = false;
    m_colour = colour;
    m_file = file ? file : "";
    if (m_file.empty() || !ReadPicture(m_file.c_str())) {
        DebugTrace << "Missing : " << m_file << std::endl;
        MakeCheckerboard();
    }
    CCore& core = *GetCore();
    const float width = core.GetScreenWidth() > 0 ? float(m_picture.width) / float(core.GetScreenWidth()) : 0.0f;
    const float height = core.GetScreenHeight() > 0 ? float(m_picture.height) / float(core.GetScreenHeight()) : 0.0f;
    if (!Init(name ? name : "", x, y, width, height))
        return false;
    m_created = true;
    return true;
}

CViewport CTgaItem::TargetRect() const
{
    const CCore& core = *GetCore();
    const double w = core.GetScreenWidth(), h = core.GetScreenHeight();
    const CViewport& screen = core.GetInterfaceCamera().Viewport();
    // A viewport without a size falls back to the screen size, which also avoids a division by
    // zero.
    const double vw = screen.Width() > 0 ? screen.Width() : w, vh = screen.Height() > 0 ? screen.Height() : h;
    const auto trunc = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
    // On a screen and viewport 800 wide, x = 0.25 and a 200 pixel picture cover 200 to 399, both
    // included; a viewport 400 wide doubles the width, to 599. The far edge is rounded from the
    // unrounded sum, so adjoining pictures meet.
    return CViewport(trunc(w * m_x + 0.5), trunc(h * m_y + 0.5), trunc(w * m_x + w * m_picture.width / vw + 0.5) - 1,
                     trunc(h * m_y + h * m_picture.height / vh + 0.5) - 1);
}

void CTgaItem::OnPaint()
{
    if (!m_visible || !m_created || !m_target || !m_picture.bits)
        return;
    const CViewport rect = TargetRect();
    // Tested before locking, so a picture wholly off the target costs no lock.
    if (!CViewport::Intersect(rect, m_target->Bounds()).second)
        return;
    Ondrel::CSurface::CScopedLock lock(*m_target, Ondrel::kSurfaceLockTarget);
    if (!m_target->bits)
        return;
    // Gets the whole rectangle, not the clipped one, so the stretch stays the same at the target's
    // edge.
    CSurfaceBlit(*m_target, rect, m_picture, m_picture.Bounds(), 0).Run();
}

void CTgaItem::Release()
{
    m_picture.Release();
    m_created = false;
    CItem::Release();
}
