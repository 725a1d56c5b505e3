#pragma once
// Key codes of the window protocol the program was designed on: wParam of
// WM_KEYDOWN is the key's virtual-key code. Letters and digits are their
// upper-case ASCII codes; F1 is VK_F1, F12 VK_F1 + 11.
#include <cstdint>

namespace nelvo {

enum : uintptr_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
};

// lParam of WM_KEYDOWN: set while Shift is held (Shift+Tab goes backwards).
// The window asks no other key's state, so this is all the message carries.
inline constexpr intptr_t kKeyShiftHeld = 0x1;

}  // namespace nelvo
