#pragma once
// Making a power mode current: the hidden mode list, the panel's six sliders
// and their labels, and the plug-in's pwrApply.
#include <cstdint>

#include "modes/mode_settings.h"

namespace nelvo {

// The current mode: the selection of the hidden mode list (1035), 0..4; -1
// while nothing is selected (before the list is filled).
int currentMode();

// Fills the mode list with the language texts of the five mode names, in index
// order, and selects the stored mode ("profile", or "profileAC" on mains and
// Power Saving on battery when acdcSwitchSetting is 1 on a full-series machine).
void fillModeList();

// Reads the stored mode named by activeProfileValue and selects it: 0..3 as
// they are; 4, an absent value and anything else select Dynamic Switching.
void restoreStoredMode();

// Makes mode 0..4 current: list selection, panel, pwrApply (not on a
// simple-series machine), and for Dynamic Switching the six sliders disabled.
// Any other value is ignored.
void selectMode(int mode);

// Makes mode 0..4 current in the window only: list selection and panel as
// selectMode does, without pwrApply. Any other value is ignored.
void showModeWithoutApplying(int mode);

// Button 1000 + mode in use, the other four not; repaints. A value outside
// 0..4 clears all five.
void markModeButtons(int mode);

// Loads the current mode's stored settings into the panel (marking its button;
// Dynamic Switching evaluates first). Nothing for the panel when no mode is
// selected.
void showModeInPanel();

// The stored settings of `mode` into the six sliders and their labels, as
// showModeInPanel sets them, without marking buttons or evaluating Dynamic
// Switching: the start-up's showing of the start mode. A value outside 0..4
// shows Dynamic Switching, as restoreStoredMode would select it.
void showStoredSettings(int mode);

// Hands the panel to the plug-in: pwrApply(0, selection, display-off,
// disk-off, sleep and hibernate seconds, brightness, processor speed). Makes
// no call on a simple-series machine.
void applyModeSettings();

// The disk-off, display-off, sleep and hibernate seconds at the sliders' positions.
PanelSeconds panelSeconds();

}  // namespace nelvo
