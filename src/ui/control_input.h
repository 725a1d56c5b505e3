#pragma once
// Clicks and slider moves on the main window's controls, as the mouse makes
// them. Both run on the window's thread; the control channel's "ui click" and
// "ui slide" reach them there.
#include <optional>
#include <string>

namespace nelvo {

// Why an input was refused; nullopt when it was carried out.
using InputRefusal = std::optional<std::string>;

// A click: a check box toggles its tick and repaints, then the control's
// handler (setControlHandler) runs; a button or image static runs its handler.
// Refused for a number the dialog does not have, a hidden or disabled window,
// and a slider (it is moved, not clicked).
InputRefusal clickControl(int control);

// The user drags slider `control` to `position`: the position is set and the
// slider movement rules run (the handler set with setSliderMovedHandler).
// Refused for a number the dialog does not have, a control that is not a
// slider, a hidden or disabled slider, and a position outside the slider's
// range (a drag cannot leave the track).
InputRefusal slideControl(int control, int position);

}  // namespace nelvo
