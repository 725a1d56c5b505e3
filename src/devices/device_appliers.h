#pragma once
// Putting the devices into their stored states (start-up, resume, Default)
// and back on at shutdown.

namespace nelvo {

// Simple machines: each feature from its Reg* value, which also sets the tray
// ticks. reapply (after a resume): write the last applied states again.
void applyStoredDeviceStates(bool reapply = false);

// Full series: the stored mode's check boxes, their locks and the devices.
// reapply (after a resume): write the last applied states again.
void applyModeDeviceChecks(bool reapply);

// Start-up on a full-series machine, after the check boxes were laid out:
// loads the current mode's check boxes and switches the devices to them.
void loadModeCheckBoxes();

// Shutdown: switches the devices back on (simple mode: the non-timed ones;
// otherwise every feature whose box is ticked).
void restoreDevicesAtShutdown();

}  // namespace nelvo
