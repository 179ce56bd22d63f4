#pragma once
#include "platform/WindowMessages.h"

#include <cstdint>

struct SDL_Window;

namespace Platform {

// What a window handle points to; only the platform layer looks inside.
struct NativeWindow {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;
    WindowProcedure procedure = nullptr;
    void* object = nullptr;
    bool focused = false;
    int32_t logicalWidth = 0;
    int32_t logicalHeight = 0;
    bool bitmapOnly = false;  // made by CreateBitmapWindow: shows copied pixels, no 3D
};

// Keeps a window made outside CreateWindow; its handle from then on.
NativeWindow* AdoptWindow(SDL_Window* sdl, WindowProcedure procedure);
// The window module's bitmap drawing (see WindowBitmap.h), installed once
// video starts, and the showing of copied pixels on the main thread.
void InstallWindowBitmapHandler();
void PresentWindowBitmaps();
void ForgetWindowBitmap(NativeWindow* window);

}  // namespace Platform
