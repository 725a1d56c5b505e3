#pragma once
// The main window's controls and pictures.
#include <cstdint>

namespace nelvo {

// Attaches the custom controls to the dialog's control numbers.
void attachControls();
// Enables or disables the six setting sliders.
void enableSettingSliders(bool enabled);
// Sets check box 1060, disables Apply and Cancel, clears the manual and close buttons.
void initPanelButtons();
// Sets the version label from the options file and the series script.
void setVersionLabel();
// Sets the captions of Apply, Cancel and Default from the language texts.
void setCommitButtonCaptions();
// Sets the brightness slider's range to 0..7.
void setBrightnessRange();
// WM_PAINT on the window's thread: takes the pending repaint and draws the
// model's state.
void onPaintMessage();

}  // namespace nelvo
