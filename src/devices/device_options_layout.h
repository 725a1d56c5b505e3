#pragma once
// The column of device check boxes in the main window.

namespace nelvo {

// Shows the boxes of the supported features one under another from the place
// of box 1036, 30 pixels apart; hides and disables the others.
void layoutDeviceOptions();

// The start-up step that lays out the device check boxes (full series only).
void layoutDeviceCheckBoxes();

}  // namespace nelvo
