#pragma once
// Mouse messages of the window protocol the program was designed on: the
// main window's own mouse input and the tray icon's callback.
#include <cstdint>

namespace nelvo {

enum : uint32_t {
    // A press in a window's frame; with HTCAPTION it starts moving the window.
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
};

// wParam of the window's mouse messages: the buttons and keys held.
enum : uintptr_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

inline constexpr uintptr_t HTCAPTION = 2;

// lParam of the window's mouse messages: x in the low 16 bits, y in the high
// 16 bits, each a signed client coordinate (negative left of or above the
// window while the mouse is captured).
constexpr intptr_t mouseLParam(int x, int y) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int mouseX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int mouseY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

}  // namespace nelvo
