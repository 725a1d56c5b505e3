#pragma once
// The keyboard on the main window. Tab and Shift+Tab move the focus through
// the controls that take input, in reading order: the mode buttons, the
// sliders row by row, the check boxes, Apply, Cancel and Default, help,
// close. Space and Return press the focused button or toggle the focused
// check box; the arrows, Page Up/Down, Home and End move the focused slider
// as the mouse moves it; Escape hides the window as its close button does.
// No other key does anything: no key ends the program or applies settings
// the user did not press. Window thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/window_model.h"

namespace nelvo {

// Whether the keyboard may focus the control: a shown, enabled button, check
// box or slider.
bool takesFocus(const ControlState& c);

// The controls Tab visits in `controls`, first to last.
std::vector<int> focusOrder(const WindowSnapshot& controls);

// The control holding the focus, if any; it may have become disabled or
// hidden since it took it (then Tab goes on from its place).
std::optional<int> focusedControl();
// Gives `control` the focus (nullopt: none) and repaints when that changed.
// A control that cannot take the focus is refused (false).
bool setFocusedControl(std::optional<int> control);

// A key went down: `key` is its virtual-key code (key_messages.h), `shift`
// whether Shift was held. Keys are ignored while the mouse holds a control.
void windowKeyDown(uintptr_t key, bool shift);

}  // namespace nelvo
