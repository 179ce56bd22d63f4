/*
 * Starts and stops the sprite library and holds the state that goes with it. Starting derives the
 * pixel layout from the screen format, hands over CSpr's file callbacks and installs the source of
 * scratch textures that SprTiles uses. The pixel size kept here is what CSpr compares with a
 * surface before drawing in software.
 */
#include "items/SprLib.h"

#include "core/Core.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/DirectDrawSurface.h"
#include "framework/Log.h"
#include "items/Spr.h"
#include "items/SprTiles.h"

namespace {

bool g_started = false;
int32_t g_bytesPerPixel = 0;

// The bits a channel lacks compared with 8: a 5-bit channel loses 3, a 6-bit one loses 2.
uint8_t Loss(uint32_t mask) { return uint8_t(8 - MaskBitCount(mask)); }

// Hardware pieces are rendered into the core's cursor surfaces.
SprScratchTexture CoreScratch(int32_t size)
{
    Ondrel::CDirectDrawSurface* surface = GetCore()->GetCursorSurface(size);
    if (!surface)
        return {};
    // The side is the surface's real width, not the size asked for, because DrawQuad divides by it
    // to get texture coordinates.
    return {surface, surface->Texture(), surface->width};
}

}  // namespace

SprPixelLayout BuildSprPixelLayout(CPixelFormat format)
{
    SprPixelLayout layout;
    const uint32_t red = format.Mask(0), green = format.Mask(1), blue = format.Mask(2);
    if (format.BitsPerPixel() == 32)
        layout.mode = 2;
    else
        layout.mode = MaskBitCount(green) == 6 ? 0 : 1;
    layout.redShift = uint8_t(MaskShift(red));
    layout.redLoss = Loss(red);
    layout.greenShift = uint8_t(MaskShift(green));
    layout.greenLoss = Loss(green);
    layout.blueShift = uint8_t(MaskShift(blue));
    layout.blueLoss = Loss(blue);
    return layout;
}

void InitializeSprLib()
{
    if (g_started)
        return;
    CCore* core = GetCore();
    const SprPixelLayout layout = BuildSprPixelLayout(core->GetScreenFormat());
    g_bytesPerPixel = layout.mode == 2 ? 4 : 2;
    if (Spr_Init(kSprLibraryVersion, &layout, 0) != 0) {
        // With 0 here no real surface matches in CSpr::DrawSoftware, so nothing is drawn in
        // software after a failed start.
        g_bytesPerPixel = 0;
        LogMessage("Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être à coté de "
                   "l'EXE !");
    }
    if (Spr_FileFonction(CSpr::OpenSpriteCB, CSpr::ReadSpriteCB, CSpr::CloseSpriteCB, &core->GetFileManager()) != 0)
        LogMessage("Erreur( InitializeSprLib ) : Erreur initialisation callback fichier !");
    SetSprScratchSource(CoreScratch);
    g_started = true;
}

void ReleaseSprLib()
{
    if (!g_started)
        return;
    Spr_Release();
    // Without a source GetSprScratch returns an empty scratch, so hardware pieces are skipped
    // until the next start.
    SetSprScratchSource(nullptr);
    g_started = false;
    g_bytesPerPixel = 0;
}

bool IsSprLibStarted() { return g_started; }

int32_t SprLibBytesPerPixel() { return g_bytesPerPixel; }
