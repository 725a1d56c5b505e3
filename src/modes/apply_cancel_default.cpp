#include "modes/apply_cancel_default.h"

#include "app/command_handlers.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"

namespace nelvo {

void applyPanel() {}

void cancelDeviceChecks() {}

void restoreDefaults() {}

void installCommitHandlers() {
    setControlHandler(kApplyButton, [](int) { applyPanel(); });
    setControlHandler(kCancelButton, [](int) { cancelDeviceChecks(); });
    setControlHandler(kDefaultButton, [](int) { restoreDefaults(); });
    setCommandHandler(kDefaultCommandFullMenu, [](int) { restoreDefaults(); });
    setCommandHandler(kDefaultCommandSimpleMenu, [](int) { restoreDefaults(); });
}

}  // namespace nelvo
