#pragma once
// Selecting and applying a power mode.
#include <cstdint>

namespace nelvo {

// Seconds handed to the plug-in for the four timeout sliders.
struct PanelSeconds {
    int32_t disk = 0;
    int32_t display = 0;
    int32_t sleep = 0;
    int32_t hibernate = 0;
};

// Marks the mode's button as the selected one.
void markModeButtons(int mode);
// Sets the six sliders and their labels from the mode's stored settings.
void showModeInPanel(int mode);
// Fills the hidden mode list with the five mode names and selects the mode.
void fillModeList(int mode);
// Applies the current mode.
void applyModeSettings();
// The disk-off, display-off, sleep and hibernate seconds at the sliders' positions.
PanelSeconds panelSeconds();

}  // namespace nelvo
