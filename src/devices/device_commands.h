#pragma once
// The tray commands that toggle the device features and the clicks on the
// device check boxes.

namespace nelvo {

// Tray command 32798..32806: flips the feature's tray tick, switches the
// feature and stores the choice in its Reg* value.
void toggleDeviceFeature(int command);

// A click on a device check box (after the box toggled its tick): enables
// Apply and Cancel; nothing is switched until Apply.
void onDeviceCheckBoxClicked(int control);

// Registers the nine tray commands and the nine check boxes' clicks.
void installDeviceHandlers();

}  // namespace nelvo
