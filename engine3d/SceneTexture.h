#pragma once
#include <string>

#include "framework/DirectDrawSurface.h"

// The 3D engine's textures, apart from the framework's volume texture of
// the same name.
namespace Scene3D {

// A texture picture read for a scene's materials: its file name and its
// surface on the device.
struct C3DTexture {
    std::string name;
    Ondrel::CDirectDrawSurface surface;
};

}  // namespace Scene3D
