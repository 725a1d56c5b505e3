#include "modes/slider_movement.h"

#include "modes/mode_settings.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void onSliderMoved(int control) {
    WindowModel& model = windowModel();
    // One lock for the whole reaction, so the monitor thread's slider changes
    // cannot interleave with it; nothing here calls back into the model.
    model.update([control](ControlTable& t) {
        moveSettingRows(t, control);
        t.enableWindow(kApplyButton, true);
        t.enableWindow(kCancelButton, true);
    });
    model.invalidate();
}

void installSliderMovementHandler() { setSliderMovedHandler(onSliderMoved); }

}  // namespace nelvo
