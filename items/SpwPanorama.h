#pragma once
#include <cstdint>

#include "engine3d/Camera.h"

namespace Ondrel {
class CSurface;
}

// What a sprite-world file needs of the scene's panorama: where each cube
// face shows on the screen, the face surfaces of the software path, their
// tile masks, and the cameras of the hardware path. The panorama item
// provides it.
class CSpwPanorama {
public:
    // A face's screen rectangle in face pixels, bottom and right inclusive.
    struct FaceRect {
        int32_t top = 0;
        int32_t bottom = 0;
        int32_t right = 0;
        int32_t left = 0;
        bool visible = false;
    };

    virtual ~CSpwPanorama() = default;
    virtual FaceRect GetFaceScreenRect(int32_t face) const = 0;
    // The face's surface (software mode); null when there is none.
    virtual Ondrel::CSurface* GetFaceSurface(int32_t face) = 0;
    // Marks the tiles of a rectangle (bounds included) of the face's tile mask.
    virtual void MarkFaceTiles(int32_t face, int32_t firstRow, int32_t lastRow, int32_t rightPixel,
                               int32_t leftPixel) = 0;
    virtual const CCamera& GetPanoramaCamera() const = 0;
    // The camera that looks through the face (the cube cameras turned to it).
    virtual const CCamera& SelectFaceCamera(int32_t face) = 0;
};
