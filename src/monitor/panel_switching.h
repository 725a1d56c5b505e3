#pragma once
// Switching the LCD panel on and off for the idle cut-off, through the
// hardware-access library's WMI object.

namespace nelvo {

// Off: GetLong32(4352, 0); on: GetLong32(4352, 1). On a series-1 machine
// below Windows 6.2 the monitors are also asked to follow (SC_MONITORPOWER
// off or on). Results are ignored: the caller's flags record the request.
void switchPanel(bool on);

}  // namespace nelvo
