/*
 * Handles the user's requests to change a device feature. A tray command acts at once: it flips
 * the tick, switches the device and stores the choice. A check box click only enables Apply and
 * Cancel. installDeviceHandlers connects both to the rows of the device feature table.
 */
#include "devices/device_commands.h"

#include <string>

#include "base/command_handlers.h"
#include "base/relaxed.h"
#include "config/settings_store.h"
#include "devices/device_features.h"
#include "devices/device_switching.h"
#include "devices/vid_engine_arming.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void toggleDeviceFeature(int command) {
    const DeviceFeatureInfo* info = deviceFeatureByCommand(command);
    // An unsupported feature is never offered and ignores every request.
    if (!info || !deviceSupported(info->id)) return;
    DeviceFeature& f = deviceFeature(info->id);
    const bool isVid = info->id == DeviceId::VID;
    // A tick means the device is cut off, so a ticked feature is switched back on here: state 0 is
    // on, 1 is off.
    if (f.menuTick.load(kRelaxed) == 1) {
        f.menuTick.store(0, kRelaxed);
        f.storedChoice.store(kChoiceOfferedOn, kRelaxed);
        setDeviceState(info->id, 0, false);
        if (isVid) armVidEngine(false);
    } else {
        f.menuTick.store(1, kRelaxed);
        f.storedChoice.store(kChoiceOfferedOff, kRelaxed);
        // The video engine sets the VID bit by load; the toggle only starts it.
        if (isVid) armVidEngine(true);
        else setDeviceState(info->id, 1, false);
    }
    // Written last, from the choice set above. The std::u16string copy supplies the closing zero
    // that a string view does not promise.
    WriteSetting(std::u16string(info->regValue).c_str(), nullptr,
                 static_cast<uint32_t>(f.storedChoice.load(kRelaxed)));
}

void onDeviceCheckBoxClicked(int /*control*/) {
    WindowModel& model = windowModel();
    model.update(&ControlTable::enableWindow, kApplyButton, true);
    model.update(&ControlTable::enableWindow, kCancelButton, true);
    model.invalidate();
}

void installDeviceHandlers() {
    for (const auto& info : deviceFeatureTable()) {
        setCommandHandler(info.trayCommand, toggleDeviceFeature);
        setControlHandler(info.checkBox, onDeviceCheckBoxClicked);
    }
}

}  // namespace nelvo
