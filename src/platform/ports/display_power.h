#pragma once

namespace nelvo {

// Keeping the display on and switching the monitor's power.
class DisplayPower {
public:
    virtual ~DisplayPower() = default;
    // Resets the display's idle timer once, so the screen does not blank
    // (SetThreadExecutionState(ES_DISPLAY_REQUIRED)).
    virtual void keepDisplayOn() = 0;
    // Asks every monitor to switch on or off (WM_SYSCOMMAND SC_MONITORPOWER,
    // lParam -1 or 2). Never waits for other programs' windows.
    virtual void monitorPower(bool on) = 0;
};

}  // namespace nelvo
