#pragma once
#include <cstdint>

// Physical keys of the window system numbered as the engine's key tables
// expect them.
namespace Platform {

// The buffered-keyboard key code (scan-code numbering, 0x80 for extended
// keys) of a window-system scancode; 0 for keys without one.
int32_t DirectInputKeyOfScancode(int32_t scancode);
// The virtual-key code of a window-system scancode; 0 for keys without one.
int32_t VirtualKeyOfScancode(int32_t scancode);
// The window-system scancode of a buffered-keyboard key code; 0 when none.
int32_t ScancodeOfDirectInputKey(int32_t key);

}  // namespace Platform
