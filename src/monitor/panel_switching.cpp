#include "monitor/panel_switching.h"

#include "base/global_state.h"
#include "hardware/vesk_io.h"
#include "platform/ports/controller_registers.h"
#include "platform/ports/display_power.h"
#include "platform/ports/platform.h"

namespace nelvo {

void switchPanel(bool on) {
    // Without an open library there is nothing to switch (start-up ends then).
    if (VeskWMI* wmi = veskWMI()) wmi->GetLong32(kPanelWmiRequest, on ? 1 : 0);
    // Only series 1 below Windows 6.2 needs the monitors told as well; the port
    // never waits for windows that do not answer.
    if (IsWindows62 == 0 && globalState.SeriesNumber == 1) {
        platform().displayPower->monitorPower(on);
    }
}

}  // namespace nelvo
