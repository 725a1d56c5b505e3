#pragma once
// The main window's start-up steps: its controls, pictures and captions.
#include <cstdint>

#include "ui/main_window_surface.h"

namespace nelvo {

// Attaches the custom controls to the dialog's control numbers: every
// picture is loaded and the buttons take their pictures' size.
void attachControls();
// Labels and check boxes take their captions: the language text of the first
// name the control-name table gives their number (controls it does not name
// keep their resource text). Needs the language chosen, so start-up runs it
// right after choosing it.
void applyControlCaptions();
// Enables or disables the six setting sliders.
void enableSettingSliders(bool enabled);
// Sets check box 1060, disables Apply and Cancel, clears the manual and close buttons.
void initPanelButtons();
// Sets the version label to "<[version] series> ,<the script's PWMversion>".
void setVersionLabel();
// Sets the captions of Apply, Cancel and Default from the language texts.
void setCommitButtonCaptions();
// Sets the brightness slider's range to 0..7.
void setBrightnessRange();

}  // namespace nelvo
