#include "devices/device_options_layout.h"

#include "devices/device_features.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {
// The column's boxes stand this many pixels apart.
constexpr int kDeviceRowPitch = 30;
}  // namespace

void layoutDeviceOptions() {
    windowModel().update([](ControlTable& table) {
        const ControlRect first = table.rect(kFirstDeviceCheckBox);
        const int left = first.x;
        int top = first.y;
        // In the order of the boxes, 1036 first; 1036 itself never moves.
        for (const auto& info : deviceFeatureTable()) {
            if (!deviceSupported(info.id)) {
                table.showWindow(info.checkBox, false);
                table.enableWindow(info.checkBox, false);
                continue;
            }
            if (info.checkBox != kFirstDeviceCheckBox) table.moveControl(info.checkBox, left, top);
            table.showWindow(info.checkBox, true);
            top += kDeviceRowPitch;
        }
    });
    windowModel().invalidateAll();
}

void layoutDeviceCheckBoxes() { layoutDeviceOptions(); }

}  // namespace nelvo
