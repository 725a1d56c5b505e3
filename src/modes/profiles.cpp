#include "modes/profiles.h"

#include "app/global_state.h"
#include "config/settings_store.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"

namespace nelvo {

int chooseStartMode() {
    SystemPowerStatus status;
    if (platform().powerStatus) platform().powerStatus->read(status);
    if (globalState.SimpleSeries) return static_cast<int>(ReadSetting(u"profile"));
    globalState.ACDCswitch = static_cast<int32_t>(ReadSetting(u"ACDCswitch"));
    if (globalState.ACDCswitch == 1) {
        return status.acLineStatus == 1 ? static_cast<int>(ReadSetting(u"profileAC")) : 0;
    }
    return static_cast<int>(ReadSetting(u"profile"));
}

void onPowerBroadcast(uintptr_t /*event*/) {
    // Filled in with the profiles: suspend stops the monitor, resume restarts it, a status change is queued.
}

}  // namespace nelvo
