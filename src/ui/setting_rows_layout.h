#pragma once
// The six setting rows of the main window (caption, icon, slider, value),
// laid out once at start-up.

namespace nelvo {

// Decides which rows show (on a simple-series machine neither of the first
// two; otherwise bit 7 of the "KBPort" register hides the processor-speed row
// and bit 6 of a second read the brightness row; the plug-in may hide the
// other four) and stacks the shown rows 35 pixels apart from the brightness
// row's place, with no gap for a hidden row. A hidden row's labels and icon
// are not drawn and its slider's window is hidden.
void layoutSettingRows();

}  // namespace nelvo
