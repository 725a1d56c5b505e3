#pragma once
#include <cstdint>

namespace nelvo {

// Message numbers of the window protocol the program was designed on.
enum : uint32_t {
    WM_DESTROY = 0x0002,
    // A repaint request for the whole main window; at most one is pending.
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ENDSESSION = 0x0016,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    // A window-menu command; wParam & 0xFFF0 is the command (SC_CLOSE: Alt+F4,
    // the window manager's close).
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_POWERBROADCAST = 0x0218,
    // The screen's device pixel ratio changed (the window moved to another
    // screen, or the screen's scale changed): wParam is the new ratio as dots
    // per inch (96 a ratio of 1); the window asks its host for the ratio.
    WM_DPICHANGED = 0x02E0,
    // Sent by the hardware-access library's event object.
    HardwareEventMessage = 1036,
};

inline constexpr uintptr_t SC_CLOSE = 0xF060;

// The event codes of WM_POWERBROADCAST (its wParam) that the window handles.
inline constexpr uintptr_t kPowerSuspend = 4;        // PBT_APMSUSPEND
inline constexpr uintptr_t kPowerResumeSuspend = 7;  // PBT_APMRESUMESUSPEND
inline constexpr uintptr_t kPowerResumeStandby = 8;  // PBT_APMRESUMESTANDBY
inline constexpr uintptr_t kPowerStatusChange = 10;  // PBT_APMPOWERSTATUSCHANGE

struct WindowMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

}  // namespace nelvo
