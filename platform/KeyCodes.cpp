/*
 * Translates between SDL scancodes, the scan-code style numbers in directInput and Windows
 * virtual-key codes through one constant table. Both lookups by scancode go through Find and pick
 * one field of the row it returns; the way back from a directInput number scans the same table
 * itself. Rows are tried from the top, so their order matters where a number occurs twice. Zero
 * means "no key" in all three directions, which works because no row holds scancode 0 or
 * directInput 0. The table is fixed at compile time, so the lookups need no lock and no set-up
 * call.
 */
#include "platform/KeyCodes.h"

#include <SDL2/SDL_scancode.h>

namespace {

// One key in its three numberings. Supporting another key takes just one more row, since all the
// lookups read the same table.
struct KeyCode {
    SDL_Scancode scancode;
    // Extended keys carry 128 on top of a base code: left Ctrl is 29, right Ctrl 29 + 128 = 157.
    int32_t directInput;
    // 0 where the row gives no virtual key, as for keypad equals (141, 0). Left and right Shift
    // both hold 16, so this column cannot tell the sides apart.
    int32_t virtualKey;
};

// Positions of a US layout; the virtual keys of modifiers are the side-less
// ones, as key messages carry them.
constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1, 27},
    {SDL_SCANCODE_1, 2, 49},
    {SDL_SCANCODE_2, 3, 50},
    {SDL_SCANCODE_3, 4, 51},
    {SDL_SCANCODE_4, 5, 52},
    {SDL_SCANCODE_5, 6, 53},
    {SDL_SCANCODE_6, 7, 54},
    {SDL_SCANCODE_7, 8, 55},
    {SDL_SCANCODE_8, 9, 56},
    {SDL_SCANCODE_9, 10, 57},
    {SDL_SCANCODE_0, 11, 48},
    {SDL_SCANCODE_MINUS, 12, 189},
    {SDL_SCANCODE_EQUALS, 13, 187},
    {SDL_SCANCODE_BACKSPACE, 14, 8},
    {SDL_SCANCODE_TAB, 15, 9},
    {SDL_SCANCODE_Q, 16, 'Q'},
    {SDL_SCANCODE_W, 17, 'W'},
    {SDL_SCANCODE_E, 18, 'E'},
    {SDL_SCANCODE_R, 19, 'R'},
    {SDL_SCANCODE_T, 20, 'T'},
    {SDL_SCANCODE_Y, 21, 'Y'},
    {SDL_SCANCODE_U, 22, 'U'},
    {SDL_SCANCODE_I, 23, 'I'},
    {SDL_SCANCODE_O, 24, 'O'},
    {SDL_SCANCODE_P, 25, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 26, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 27, 221},
    {SDL_SCANCODE_RETURN, 28, 13},
    {SDL_SCANCODE_LCTRL, 29, 17},
    {SDL_SCANCODE_A, 30, 'A'},
    {SDL_SCANCODE_S, 31, 'S'},
    {SDL_SCANCODE_D, 32, 'D'},
    {SDL_SCANCODE_F, 33, 'F'},
    {SDL_SCANCODE_G, 34, 'G'},
    {SDL_SCANCODE_H, 35, 'H'},
    {SDL_SCANCODE_J, 36, 'J'},
    {SDL_SCANCODE_K, 37, 'K'},
    {SDL_SCANCODE_L, 38, 'L'},
    {SDL_SCANCODE_SEMICOLON, 39, 186},
    {SDL_SCANCODE_APOSTROPHE, 40, 222},
    {SDL_SCANCODE_GRAVE, 41, 192},
    {SDL_SCANCODE_LSHIFT, 42, 16},
    {SDL_SCANCODE_BACKSLASH, 43, 220},
    {SDL_SCANCODE_Z, 44, 'Z'},
    {SDL_SCANCODE_X, 45, 'X'},
    {SDL_SCANCODE_C, 46, 'C'},
    {SDL_SCANCODE_V, 47, 'V'},
    {SDL_SCANCODE_B, 48, 'B'},
    {SDL_SCANCODE_N, 49, 'N'},
    {SDL_SCANCODE_M, 50, 'M'},
    {SDL_SCANCODE_COMMA, 51, 188},
    {SDL_SCANCODE_PERIOD, 52, 190},
    {SDL_SCANCODE_SLASH, 53, 191},
    {SDL_SCANCODE_RSHIFT, 54, 16},
    {SDL_SCANCODE_KP_MULTIPLY, 55, 106},
    {SDL_SCANCODE_LALT, 56, 18},
    {SDL_SCANCODE_SPACE, 57, 32},
    {SDL_SCANCODE_CAPSLOCK, 58, 20},
    {SDL_SCANCODE_F1, 59, 112},
    {SDL_SCANCODE_F2, 60, 113},
    {SDL_SCANCODE_F3, 61, 114},
    {SDL_SCANCODE_F4, 62, 115},
    {SDL_SCANCODE_F5, 63, 116},
    {SDL_SCANCODE_F6, 64, 117},
    {SDL_SCANCODE_F7, 65, 118},
    {SDL_SCANCODE_F8, 66, 119},
    {SDL_SCANCODE_F9, 67, 120},
    {SDL_SCANCODE_F10, 68, 121},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, 144},
    {SDL_SCANCODE_SCROLLLOCK, 70, 145},
    {SDL_SCANCODE_KP_7, 71, 103},
    {SDL_SCANCODE_KP_8, 72, 104},
    {SDL_SCANCODE_KP_9, 73, 105},
    {SDL_SCANCODE_KP_MINUS, 74, 109},
    {SDL_SCANCODE_KP_4, 75, 100},
    {SDL_SCANCODE_KP_5, 76, 101},
    {SDL_SCANCODE_KP_6, 77, 102},
    {SDL_SCANCODE_KP_PLUS, 78, 107},
    {SDL_SCANCODE_KP_1, 79, 97},
    {SDL_SCANCODE_KP_2, 80, 98},
    {SDL_SCANCODE_KP_3, 81, 99},
    {SDL_SCANCODE_KP_0, 82, 96},
    {SDL_SCANCODE_KP_PERIOD, 83, 110},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, 226},
    {SDL_SCANCODE_F11, 87, 122},
    {SDL_SCANCODE_F12, 88, 123},
    {SDL_SCANCODE_F13, 100, 124},
    {SDL_SCANCODE_F14, 101, 125},
    {SDL_SCANCODE_F15, 102, 126},
    {SDL_SCANCODE_INTERNATIONAL2, 112, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 115, 0},
    {SDL_SCANCODE_INTERNATIONAL4, 121, 0},
    {SDL_SCANCODE_INTERNATIONAL5, 123, 0},
    {SDL_SCANCODE_INTERNATIONAL3, 125, 0},
    {SDL_SCANCODE_KP_EQUALS, 141, 0},
    {SDL_SCANCODE_STOP, 149, 0},
    {SDL_SCANCODE_KP_ENTER, 156, 13},
    {SDL_SCANCODE_RCTRL, 157, 17},
    {SDL_SCANCODE_KP_COMMA, 179, 0},
    {SDL_SCANCODE_KP_DIVIDE, 181, 111},
    {SDL_SCANCODE_PRINTSCREEN, 183, 44},
    {SDL_SCANCODE_SYSREQ, 183, 44},
    {SDL_SCANCODE_RALT, 184, 18},
    {SDL_SCANCODE_PAUSE, 197, 19},
    {SDL_SCANCODE_HOME, 199, 36},
    {SDL_SCANCODE_UP, 200, 38},
    {SDL_SCANCODE_PAGEUP, 201, 33},
    {SDL_SCANCODE_LEFT, 203, 37},
    {SDL_SCANCODE_RIGHT, 205, 39},
    {SDL_SCANCODE_END, 207, 35},
    {SDL_SCANCODE_DOWN, 208, 40},
    {SDL_SCANCODE_PAGEDOWN, 209, 34},
    {SDL_SCANCODE_INSERT, 210, 45},
    {SDL_SCANCODE_DELETE, 211, 46},
    {SDL_SCANCODE_LGUI, 219, 91},
    {SDL_SCANCODE_RGUI, 220, 92},
    {SDL_SCANCODE_APPLICATION, 221, 93},
};

// Answers a pointer into the constant table, valid for the whole run, or null when no row has the
// scancode; callers must test it.
const KeyCode* Find(int32_t scancode)
{
    for (const KeyCode& entry : kKeyCodes)
        if (entry.scancode == scancode)
            return &entry;
    return nullptr;
}

}  // namespace

namespace Platform {

int32_t DirectInputKeyOfScancode(int32_t scancode)
{
    const KeyCode* entry = Find(scancode);
    return entry ? entry->directInput : 0;
}

// A result of 0 has two sources: no row for the scancode, or a row whose virtual key is itself 0.
int32_t VirtualKeyOfScancode(int32_t scancode)
{
    const KeyCode* entry = Find(scancode);
    return entry ? entry->virtualKey : 0;
}

int32_t ScancodeOfDirectInputKey(int32_t key)
{
    // The first row wins on a shared number: 183 gives SDL_SCANCODE_PRINTSCREEN because its row
    // stands before SDL_SCANCODE_SYSREQ, so SysRq turns into Print Screen on a round trip.
    for (const KeyCode& entry : kKeyCodes)
        if (entry.directInput == key)
            return entry.scancode;
    // The same value as SDL_SCANCODE_UNKNOWN.
    return 0;
}

}  // namespace Platform
