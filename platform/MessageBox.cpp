#include "platform/MessageBox.h"

#include "platform/DebugOutput.h"

#include <SDL.h>

#include <mutex>
#include <string>

namespace Platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;

}  // namespace

void MessageBoxA(const char* text, const char* caption, unsigned type)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, type);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0)
        return;
    DebugOutput((std::string(caption) + ": " + text + "\n").c_str());
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

}  // namespace Platform
