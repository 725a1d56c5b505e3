#pragma once
// The main window's painted controls for screen readers: after every paint
// the window publishes each visible control with its role, its name in the
// chosen language, its state and value to the Accessibility port, and
// carries out what a client asks (press, toggle, set a slider, focus)
// through the same routines as the mouse and the keyboard. Window thread
// only.
#include <map>
#include <string>
#include <vector>

#include "platform/ports/accessibility.h"
#include "ui/window_model.h"

namespace nelvo {

// The controls of `controls` a screen reader is shown, in reading order:
// the focusable ones in Tab's order, then the drawn labels and pictures top
// to bottom. `names` gives the names looked up in the language file by
// control number; a control without one is named by its text.
std::vector<AccessibleControl> accessibleControls(const WindowSnapshot& controls,
                                                  const std::map<int, std::u16string>& names);

// The names of the controls the language file names (the mode buttons, help,
// close, the sliders, the pictures), looked up once and kept.
const std::map<int, std::u16string>& accessibleNames();

// Publishes `controls` (the state just painted) to the port.
void publishAccessibleControls(const WindowSnapshot& controls);

// Hands the port the routines a client's requests run.
void installAccessibleRequests();

}  // namespace nelvo
