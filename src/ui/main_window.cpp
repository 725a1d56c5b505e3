#include "ui/main_window.h"

namespace nelvo {

void attachControls() {
    // Filled in with its feature: attaches the custom controls to the dialog's control numbers.
}

void appendAboutMenuItem() {
    // Filled in with its feature: appends the About item to the window's system menu.
}

void setWindowIcons() {
    // Filled in with its feature: sets the window's big and small icons.
}

void loadBackgroundImage() {
    // Filled in with its feature: loads "image\background.png" and creates backBuffer of its size.
}

void fitWindowToBackground() {
    // Filled in with its feature: removes the caption and sizes the window to the background picture.
}

void loadStaticBitmaps() {
    // Filled in with its feature: loads the bitmaps of the image statics and the window's small pictures.
}

void enableSettingSliders(bool /*enabled*/) {
    // Filled in with its feature: enables or disables the six setting sliders.
}

void layoutControls() {
    // Filled in with its feature: lays out the controls.
}

void initPanelButtons() {
    // Filled in with its feature: sets check box 1060, disables Apply and Cancel, clears the manual and close buttons.
}

void setVersionLabel() {
    // Filled in with its feature: sets the version label from the options file and the series script.
}

void setCommitButtonCaptions() {
    // Filled in with its feature: sets the captions of Apply, Cancel and Default from the language texts.
}

void setBrightnessRange() {
    // Filled in with its feature: sets the brightness slider's range to 0..7.
}

}  // namespace nelvo
