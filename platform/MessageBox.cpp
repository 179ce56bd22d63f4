#include "platform/MessageBox.h"

#include "platform/DebugOutput.h"

#include <SDL.h>

#include <string>

namespace Platform {

void MessageBoxA(const char* text, const char* caption, unsigned type)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0)
        return;
    DebugOutput((std::string(caption) + ": " + text + "\n").c_str());
}

}  // namespace Platform
