#pragma once
// Putting the devices into their stored states (start-up, resume, Default)
// and back on at shutdown.

namespace nelvo {

// Simple machines: each feature from its Reg* value, which also sets the tray
// ticks. reapply (after a resume): write the last applied states again.
void applyStoredDeviceStates(bool reapply = false);

// Full series: the stored mode's check boxes, their locks and the devices.
// storedMode is the mode the settings store names (storedModeIndex); one
// outside 0..4 counts as Dynamic Switching. reapply (after a resume): write
// the last applied states again.
void applyModeDeviceChecks(int storedMode, bool reapply);

// Start-up on a full-series machine, after the check boxes were laid out:
// loads the stored mode's check boxes and switches the devices to them.
void loadModeCheckBoxes(int storedMode);

// Shutdown: switches back on every feature the program switched off (its
// last applied state is "off"), whatever its check box shows and whatever the
// edition; a full-series machine's ticked boxes are cleared and repainted.
void restoreDevicesAtShutdown();

}  // namespace nelvo
