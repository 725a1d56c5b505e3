#include "modes/mode_selection.h"

namespace nelvo {

void markModeButtons(int /*mode*/) {
    // Filled in with its feature: marks the mode's button as the selected one.
}

void showModeInPanel(int /*mode*/) {
    // Filled in with its feature: sets the six sliders and their labels from the mode's stored settings.
}

void fillModeList(int /*mode*/) {
    // Filled in with its feature: fills the hidden mode list with the five mode names and selects the mode.
}

void applyModeSettings() {
    // Filled in with its feature: applies the current mode.
}

PanelSeconds panelSeconds() {
    // Filled in with its feature: the disk-off, display-off, sleep and hibernate seconds at the sliders' positions.
    return {};
}

}  // namespace nelvo
