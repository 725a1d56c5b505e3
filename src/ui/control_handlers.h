#pragma once
// What a click on a control of the main window does, hooked in by the
// features that own it (Apply, Cancel, Default, the mode buttons, the device
// check boxes). Handlers run on the window's thread.
#include <functional>

#include "base/handler_registry.h"

namespace nelvo {

using ControlHandler = IntHandler;

// Replaces the control's handler; an empty handler removes it. Thread-safe.
void setControlHandler(int control, ControlHandler handler);
// Runs the control's handler, outside the registry's lock (a handler may set
// handlers). False when the control has none.
bool notifyControlHandler(int control);

// What moving any slider does after its position is set: the slider movement
// rules, which the mode settings own. Replaces the handler; empty removes it.
void setSliderMovedHandler(ControlHandler handler);
// Runs the slider handler; false when none is set.
bool notifySliderMoved(int control);

}  // namespace nelvo
