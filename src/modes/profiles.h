#pragma once
// The stored mode for mains and battery power, the auto-switch box 1060 and
// the operating system's power broadcasts.
#include <cstdint>

#include "base/global_state.h"
#include "platform/ports/window_messages.h"

namespace nelvo {

// The auto-switch setting in memory: the root value "ACDCswitch" read at
// start-up on a full-series machine (-1 when absent), set by Apply from box
// 1060; 0 on a simple-series machine. fillModeList reads it, and the switch
// of the mode with the power source (onPowerBroadcast).
inline int32_t& acdcSwitchSetting = globalState.ACDCswitch;

// Whether the system reports mains power: an ACLineStatus other than 0
// (unknown counts as mains).
bool onMainsPower();

// The root value that holds the stored mode: "profile" on a simple-series
// machine or when the root value "ACDCswitch" is not 1; otherwise "profileAC"
// on mains power and "profileDC" on battery.
const char16_t* activeProfileValue();

// The mode the value activeProfileValue names holds, 0..4; a value outside
// 0..4 (an absent one included) gives Dynamic Switching (4), the mode
// restoreStoredMode selects for it.
int storedModeIndex();

// The start-up's mode, 0..4: "profile" on a simple-series machine; otherwise
// reads "ACDCswitch" into acdcSwitchSetting and takes "profileAC" on mains and
// Power Saving (0) on battery when it is 1, "profile" when it is not. A stored
// value outside 0..4 (an absent one included) gives Dynamic Switching (4), the
// mode restoreStoredMode will select.
int chooseStartMode();

// Box 1060 was clicked (it has toggled its own tick): Apply and Cancel are
// enabled. Nothing is stored until Apply.
void onAcDcSwitchClicked(int control);

// WM_POWERBROADCAST: suspend stops the monitor; a resume from suspend or
// standby starts it and asks for the re-apply after six full passes; a power
// status change runs the monitor's power-change protocol and, where the platform
// switches the mode with the power source and acdcSwitchSetting is 1 on a
// full-series machine, clicks the battery mode's button (Power Saving) or the
// stored mains mode's ("profileAC"). Other codes do nothing.
void onPowerBroadcast(uintptr_t event);

}  // namespace nelvo
