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
};

}  // namespace Platform
