#include "status/battery_status.h"

#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"

namespace nelvo {

std::atomic<int32_t> mainsTimerMode{0};

void refreshStatus() {
    SystemPowerStatus status;
    PowerStatusSource* source = platform().powerStatus;
    if (!source || !source->read(status)) return;
    // An unknown line status (255) leaves the regime as it was.
    if (status.acLineStatus == 1) mainsTimerMode = 1;
    else if (status.acLineStatus == 0) mainsTimerMode = 0;
    // The labels and battery figures are filled in with the status display.
}

}  // namespace nelvo
