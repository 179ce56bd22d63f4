#pragma once
#include "framework/MipSurface.h"
#include "items/Item.h"

#include <cstdint>
#include <string>

namespace Ondrel {
class CSurface;
}

// A TGA picture copied to its owner surface with a stretching blit (the
// core's mask over the scene, the script's picture items). A missing file
// gives a 32 x 32 checkerboard instead.
class CTgaItem : public CItem {
public:
    CTgaItem() : CItem(kTga) {}
    ~CTgaItem() override;

    // x and y are screen fractions; the target and the colour are kept but
    // not used for drawing. Always true once the item is placed.
    bool Create(const char* name, const char* file, Ondrel::CSurface* target, float x, float y,
                const uint32_t& colour);
    void OnPaint() override;
    void Release() override;

    const std::string& GetFile() const { return m_file; }
    uint32_t GetKeyColour() const { return m_colour; }
    const Ondrel::CSurface& GetPicture() const { return m_picture; }
    bool IsCreated() const { return m_created; }
    // The pixels the picture covers on a W x H screen.
    CViewport TargetRect() const;

private:
    // False when the file cannot be read as a TGA picture.
    bool ReadPicture(const char* file);
    void MakeCheckerboard();

    std::string m_file;
    uint32_t m_colour = 0;
    CMipSurface m_picture;
    bool m_created = false;
};
