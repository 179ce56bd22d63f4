/*
 * Shows pixels from memory in SDL windows and keeps the size that the display is taken to run at.
 * DrawIntoWindow, installed as the window bitmap handler, converts a bitmap and leaves it in the
 * window's Stage. PresentWindowBitmaps copies changed stages to their windows, at once when the
 * drawing thread is the one that installed the handler, otherwise when it is next called.
 * CreateBitmapWindow makes a stage and ForgetWindowBitmap drops it. Stages and display size each
 * have a lock of their own.
 */
#include "platform/BitmapWindow.h"

#include "platform/DebugOutput.h"
#include "platform/NativeWindow.h"
#include "platform/Window.h"
#include "platform/WindowBitmap.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {

namespace {

// Pixels copied into a window, waiting to be shown by the main thread.
struct Stage {
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top first
    int32_t width = 0, height = 0;
    bool dirty = false;
};

// Guards the map and also the contents of the stages in it.
std::mutex g_stagesLock;
std::map<NativeWindow*, std::shared_ptr<Stage>> g_stages;
// Set by InstallWindowBitmapHandler; the latest caller counts.
std::thread::id g_videoThread;

std::mutex g_displayLock;
std::function<bool(int32_t, int32_t)> g_displaySwitch;
int32_t g_displayWidth = 0, g_displayHeight = 0;  // 0: the desktop's

// The bitmap as 0xAARRGGBB rows top first; false for a format not shown.
bool ToArgb(const SBitmapInfoHeader& header, const void* pixels, std::vector<uint32_t>& out)
{
    const int32_t w = header.width, h = header.height < 0 ? -header.height : header.height;
    if (!pixels || w <= 0 || h <= 0 || w > 16384 || h > 16384 || header.compression != 0)
        return false;
    if (header.bitCount != 16 && header.bitCount != 32)
        return false;
    // Rows are padded to a multiple of 4 bytes: three 16-bit pixels take 6 bytes and a pitch of 8.
    const size_t pitch = (size_t(w) * header.bitCount / 8 + 3) / 4 * 4;
    out.resize(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first, so of 3 rows the top one is read
        // from row 2.
        const int32_t row = header.height < 0 ? y : h - 1 - y;
        const auto* in = static_cast<const uint8_t*>(pixels) + size_t(row) * pitch;
        uint32_t* target = out.data() + size_t(y) * w;
        if (header.bitCount == 32) {
            // The fourth byte of a pixel is ignored and alpha is set to opaque.
            for (int32_t x = 0; x < w; ++x)
                target[x] = 0xFF000000u | (uint32_t(in[x * 4 + 2]) << 16) | (uint32_t(in[x * 4 + 1]) << 8) |
                            in[x * 4];
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = uint32_t(in[x * 2]) | uint32_t(in[x * 2 + 1]) << 8;
            // Five bits a colour. Repeating the high bits at the bottom spreads 0..31 over 0..255:
            // 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
            const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            target[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
    }
    return true;
}

void Present(NativeWindow* window, Stage& stage)
{
    // Asked for at each call, because SDL makes the old surface invalid when the window is
    // resized. Without one the stage stays dirty and is tried again next time.
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface)
        return;
    // The picture is cropped to the window, not scaled.
    const int32_t w = std::min(stage.width, surface->w), h = std::min(stage.height, surface->h);
    if (w > 0 && h > 0)
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, stage.pixels.data(), stage.width * 4,
                          surface->format->format, surface->pixels, surface->pitch);
    SDL_UpdateWindowSurface(window->sdl);
    stage.dirty = false;
}

bool DrawIntoWindow(::WindowHandle handle, const SBitmapInfoHeader& header, const void* pixels)
{
    std::shared_ptr<Stage> stage;
    {
        // This lock has to end before PresentWindowBitmaps is called below, as that takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(g_stagesLock);
        const auto found = g_stages.find(static_cast<NativeWindow*>(handle));
        if (found == g_stages.end())
            return false;
        stage = found->second;
        // Converted into a local buffer first, so a refused bitmap leaves the previous picture as
        // it was.
        std::vector<uint32_t> argb;
        if (!ToArgb(header, pixels, argb))
            return false;
        stage->pixels.swap(argb);
        stage->width = header.width;
        stage->height = header.height < 0 ? -header.height : header.height;
        stage->dirty = true;
    }
    // The window system is driven by one thread: others leave the pixels for
    // its next round of events.
    if (std::this_thread::get_id() == g_videoThread)
        PresentWindowBitmaps();
    return true;
}

}  // namespace

void InstallWindowBitmapHandler()
{
    g_videoThread = std::this_thread::get_id();
    SetWindowBitmapHandler(&DrawIntoWindow);
}

void PresentWindowBitmaps()
{
    std::lock_guard<std::mutex> guard(g_stagesLock);
    for (auto& [window, stage] : g_stages)
        if (stage->dirty && window->sdl)
            Present(window, *stage);
}

void ForgetWindowBitmap(NativeWindow* window)
{
    std::lock_guard<std::mutex> guard(g_stagesLock);
    // The map is keyed by bare pointers that PresentWindowBitmaps follows, so a window must be
    // forgotten before it is destroyed.
    g_stages.erase(window);
}

WindowHandle CreateBitmapWindow(const std::string& caption, WindowHandle parent, int32_t x, int32_t y, int32_t width,
                                int32_t height, bool child, WindowProcedure procedure)
{
    if (width <= 0 || height <= 0 || (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0))
        return nullptr;
    // Also makes the calling thread the one that presents, so call this from the thread that
    // drives the window system.
    InstallWindowBitmapHandler();
    if (child && IsWindow(parent)) {
        // A child is a borderless window of its own, placed in screen coordinates. With the
        // parent's client area at 100, 50, a child at 10, 10 goes to 110, 60.
        const ScreenRect area = GetClientRectOnScreen(parent);
        x += area.left, y += area.top;
    }
    const uint32_t flags = SDL_WINDOW_HIDDEN | (child ? SDL_WINDOW_BORDERLESS : 0);
    SDL_Window* sdl = SDL_CreateWindow(caption.c_str(), x, y, width, height, flags);
    if (!sdl) {
        DebugOutput((std::string("Window creation failed: ") + SDL_GetError() + "\n").c_str());
        return nullptr;
    }
    NativeWindow* window = AdoptWindow(sdl, procedure);
    window->bitmapOnly = true;
    window->logicalWidth = width, window->logicalHeight = height;
    std::lock_guard<std::mutex> guard(g_stagesLock);
    // Drawing into the window is refused until this stage exists.
    g_stages[window] = std::make_shared<Stage>();
    return window;
}

void SetWindowTopMost(WindowHandle window)
{
    if (IsWindow(window))
        SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
}

void SetWindowPosition(WindowHandle window, int32_t x, int32_t y)
{
    if (IsWindow(window))
        SDL_SetWindowPosition(window->sdl, x, y);
}

bool ReadWindowPixels(WindowHandle window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    if (!IsWindow(window) || !window->bitmapOnly)
        return false;
    // Pixels still waiting are shown first, so the result includes the latest drawing.
    PresentWindowBitmaps();
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface)
        return false;
    // From here on the outputs are changed even when the conversion below fails.
    width = surface->w, height = surface->h;
    pixels.resize(size_t(width) * height);
    return SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                             SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
}

// The display's modes are asked of the window system; a mode it lists is
// the size full-screen windows take from then on.
bool ChangeDisplaySize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(g_displayLock);
    if (g_displaySwitch) {
        // Called with g_displayLock held, so the function must not ask for the display size or
        // switch it again.
        if (!g_displaySwitch(width, height))
            return false;
        g_displayWidth = width, g_displayHeight = height;
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == width && desktop.h == height) {
        // Stored as 0 rather than as the size, so the getters follow the desktop from now on.
        g_displayWidth = g_displayHeight = 0;
        return true;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            // Only the size is noted here; full-screen windows make use of it later.
            g_displayWidth = width, g_displayHeight = height;
            return true;
        }
    }
    return false;
}

int32_t GetDisplayWidth()
{
    std::lock_guard<std::mutex> guard(g_displayLock);
    return g_displayWidth ? g_displayWidth : GetScreenWidth();
}

int32_t GetDisplayHeight()
{
    std::lock_guard<std::mutex> guard(g_displayLock);
    return g_displayHeight ? g_displayHeight : GetScreenHeight();
}

void SetDisplaySwitchForTests(std::function<bool(int32_t width, int32_t height)> decide)
{
    std::lock_guard<std::mutex> guard(g_displayLock);
    g_displaySwitch = std::move(decide);
    // Drops a size accepted under the previous function.
    g_displayWidth = g_displayHeight = 0;
}

}  // namespace Platform
