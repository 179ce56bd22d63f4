/*
 * Keeps one drawing handler for the whole process and forwards each bitmap to it; with no handler
 * set, drawing just returns false.
 */
#include "platform/WindowBitmap.h"

#include <utility>

namespace {
WindowBitmapHandler& Handler() {
    static WindowBitmapHandler handler;
    return handler;
}
}  // namespace

void SetWindowBitmapHandler(WindowBitmapHandler handler) { Handler() = std::move(handler); }

bool DrawBitmapToWindow(WindowHandle window, const SBitmapInfoHeader& header, const void* pixels) {
    const WindowBitmapHandler& handler = Handler();
    return handler ? handler(window, header, pixels) : false;
}
