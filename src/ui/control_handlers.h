#pragma once
// What a click on a control of the main window does, hooked in by the
// features that own it (Apply, Cancel, Default, the mode buttons, the device
// check boxes). Handlers run on the window's thread.
#include <functional>

namespace nelvo {

using ControlHandler = std::function<void(int control)>;

// Replaces the control's handler; an empty handler removes it. Thread-safe.
void setControlHandler(int control, ControlHandler handler);
// Runs the control's handler, outside the registry's lock (a handler may set
// handlers). False when the control has none.
bool notifyControlHandler(int control);
// Removes every handler (tests).
void clearControlHandlers();

}  // namespace nelvo
