#pragma once
// Connects the periodic tick to the parts of the program it drives.

namespace nelvo {

// Installs the tick's services: the power modes, the device features, the
// idle cut-off, the status display and the main window. Before the monitor
// starts.
void installTickServices();

}  // namespace nelvo
