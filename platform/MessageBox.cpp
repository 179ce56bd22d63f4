/*
 * Shows a message box, or answers for the user when none can be shown. MessageBoxA tries the
 * installed answerer, then the handler, then SDL's box, and last writes the text to the debug
 * output. The two callbacks are shared by all threads under one lock.
 */
#include "platform/MessageBox.h"

#include "platform/DebugOutput.h"

#include <SDL.h>

#include <mutex>
#include <optional>
#include <vector>
#include <string>

namespace Platform {
namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;
MessageBoxAnswerer g_answerer;

// The low four bits of type name the buttons; icon and foreground flags lie above them. 0x35 & 0xF
// is 5, MB_RETRYCANCEL, so the answer is IDCANCEL.
int ClosedAnswer(unsigned type)
{
    const unsigned buttons = type & 0xF;
    return buttons == MB_OKCANCEL || buttons == MB_RETRYCANCEL ? IDCANCEL : IDOK;
}

// SDL's box with the buttons the type names; nothing when it cannot be shown.
std::optional<int> ShowSdlBox(const char* text, const char* caption, unsigned type)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return std::nullopt;
    // Each button's id is the IDxxx value itself, so SDL's choice needs no translation.
    std::vector<SDL_MessageBoxButtonData> buttons;
    const unsigned kind = type & 0xF;
    if (kind == MB_RETRYCANCEL)
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDRETRY, "Retry"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
    else if (kind == MB_OKCANCEL)
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
    else
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, caption, text, int(buttons.size()), buttons.data(),
                                 nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0)
        return std::nullopt;
    // SDL reports -1 when the box is closed without a button.
    return chosen < 0 ? ClosedAnswer(type) : chosen;
}

}  // namespace

int MessageBoxA(const char* text, const char* caption, unsigned type)
{
    MessageBoxHandler handler;
    MessageBoxAnswerer answerer;
    {
        // The callbacks are copied under the lock and called after it is released, so one may
        // itself open a box or replace a callback without deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
        answerer = g_answerer;
    }
    if (answerer)
        return answerer(text, caption, type);
    if (handler) {
        handler(text, caption, type);
        return ClosedAnswer(type);
    }
    if (const std::optional<int> chosen = ShowSdlBox(text, caption, type))
        return *chosen;
    DebugOutput((std::string(caption) + ": " + text + "\n").c_str());
    return ClosedAnswer(type);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_answerer = std::move(answerer);
}

}  // namespace Platform
