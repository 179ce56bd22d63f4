/*
 * Displays are listed through SDL, and render devices are created on a window or by a replacement
 * creator. EnumerateDisplayAdapters holds the video subsystem only while DescribeDisplay reads
 * each display. CreateRenderDevice first asks the creator stored by SetRenderDeviceCreator and
 * builds a CGLRenderDevice only when there is none.
 */
#include "platform/GLDevice.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <utility>

#include "platform/GLRenderDevice.h"
#include "platform/NativeWindow.h"

namespace Platform {

namespace {

// The mode formats of the adapter lists, in their order.
CPixelFormat ModeFormat(uint32_t sdlFormat)
{
    if (SDL_BITSPERPIXEL(sdlFormat) >= 24)
        return CPixelFormat::kA8R8G8B8;
    // Must come before the 15-bit test, which a 16-bit RGB565 mode would also pass.
    if (sdlFormat == SDL_PIXELFORMAT_RGB565)
        return CPixelFormat::kR5G6B5;
    if (SDL_BITSPERPIXEL(sdlFormat) >= 15)
        return CPixelFormat::kA1R5G5B5;
    return CPixelFormat::kUnknown;
}

// Position of a format in the mode list. Unknown formats share rank 2 with r5g6b5, so
// DescribeDisplay filters them out separately.
int FormatRank(CPixelFormat format)
{
    switch (format.Code()) {
    case CPixelFormat::kA8R8G8B8: return 0;
    case CPixelFormat::kA1R5G5B5: return 1;
    default: return 2;
    }
}

SDisplayModeInfo ModeInfo(const SDL_DisplayMode& mode, CPixelFormat format)
{
    return SDisplayModeInfo{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                            static_cast<uint32_t>(mode.refresh_rate), format};
}

SDisplayAdapterInfo DescribeDisplay(int display)
{
    SDisplayAdapterInfo adapter;
    const char* name = SDL_GetDisplayName(display);
    adapter.name = name != nullptr ? name : "";
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
        // The desktop of a window system is drawn in 32-bit colour without alpha.
        adapter.desktop = ModeInfo(mode, SDL_BITSPERPIXEL(mode.format) >= 24 ? CPixelFormat::kX8R8G8B8
                                                                              : ModeFormat(mode.format));
    // One pass per rank groups the modes by format while keeping the system's order within each
    // group, with no sort needed.
    for (int rank = 0; rank < 3; ++rank)
        for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
            if (SDL_GetDisplayMode(display, i, &mode) != 0)
                continue;
            const CPixelFormat format = ModeFormat(mode.format);
            if (format != CPixelFormat::kUnknown && FormatRank(format) == rank)
                adapter.modes.push_back(ModeInfo(mode, format));
        }
    return adapter;
}

// The system's OpenGL driver stays loaded once a context was made: leak
// checks at exit then see its allocations with their library's name.
int KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    // RTLD_NOLOAD loads nothing new: it only finds a library already in the process, and
    // RTLD_NODELETE then pins it. Returning 0 lets the walk go on to the next library.
    const char* name = info->dlpi_name;
    if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libLLVM") != nullptr ||
                            std::strstr(name, "libgallium") != nullptr || std::strstr(name, "libEGL") != nullptr ||
                            std::strstr(name, "libGLX") != nullptr))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

}  // namespace

std::vector<SDisplayAdapterInfo> EnumerateDisplayAdapters()
{
    std::vector<SDisplayAdapterInfo> adapters;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return adapters;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
        adapters.push_back(DescribeDisplay(display));
    // SDL counts subsystem starts, so this undoes only the start above and leaves video running
    // for a window that already uses it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return adapters;
}

namespace {

// A static inside the function exists from its first use, so a creator can be set even during
// static initialisation.
RenderDeviceCreator& Creator()
{
    static RenderDeviceCreator creator;
    return creator;
}

}  // namespace

RenderDeviceCreator SetRenderDeviceCreator(RenderDeviceCreator creator)
{
    return std::exchange(Creator(), std::move(creator));
}

int32_t CreateRenderDevice(WindowHandle window, const D3DPRESENT_PARAMETERS& parameters,
                           std::unique_ptr<CRenderDevice>* device)
{
    // Asked before the window is checked, so a creator also receives null windows.
    if (Creator())
        return Creator()(window, parameters, device);
    NativeWindow* native = window;
    if (native == nullptr || native->sdl == nullptr)
        return D3DERR_INVALIDCALL;
    auto created = std::make_unique<CGLRenderDevice>(native->sdl, parameters);
    // Runs after the device is constructed, because the driver libraries are only in the process
    // once a context was made.
    dl_iterate_phdr(&KeepLoaded, nullptr);
    // On failure the half-made device is destroyed here and *device keeps its old value.
    if (!created->IsValid())
        return D3DERR_NOTAVAILABLE;
    *device = std::move(created);
    return D3D_OK;
}

}  // namespace Platform
