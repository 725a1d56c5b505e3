#include "modes/slider_lock.h"

#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void setSliderLock(bool enable) {
    WindowModel& model = windowModel();
    model.update([enable](ControlTable& t) {
        for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider) {
            // Unlocking leaves the processor-speed slider as it is.
            if (enable && slider == kCpuSpeedSlider) continue;
            t.enableWindow(slider, enable);
        }
    });
    model.invalidate();
}

}  // namespace nelvo
