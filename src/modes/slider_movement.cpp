#include "modes/slider_movement.h"

#include <string>

#include "modes/mode_settings.h"
#include "modes/mode_table.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void onSliderMoved(int control) {
    WindowModel& model = windowModel();
    // One lock for the whole reaction, so the monitor thread's slider changes
    // cannot interleave with it; nothing here calls back into the model.
    model.update([control](ControlTable& t) {
        const int p = t.sliderPos(control);

        if (control == kBrightnessSlider) {
            holdOffBrightnessMirror();
            t.setText(kBrightnessLabel, levelLabel(u"brightnessLevel", p));
        }
        if (control == kCpuSpeedSlider) t.setText(kCpuSpeedLabel, levelLabel(u"CPUspeed2", p));

        // The three timeout ranges are set again on every slider message. A
        // timeout slider's label reads its position after its range is set,
        // so it always names an entry of its table.
        t.setSliderRange(kDisplayOffSlider, 0, kLastDisplayOffPosition);
        if (control == kDisplayOffSlider) t.setText(kDisplayOffLabel, displayTimeLabel(t.sliderPos(control)));

        t.setSliderRange(kDiskOffSlider, 0, kLastDiskOffPosition);
        if (control == kDiskOffSlider) t.setText(kDiskOffLabel, diskTimeLabel(t.sliderPos(control)));

        t.setSliderRange(kSleepSlider, 0, kLastSleepPosition);
        if (control == kSleepSlider) {
            const int sleep = t.sliderPos(control);
            t.setText(kSleepLabel, displayTimeLabel(sleep));
            // Hibernation must come after sleep: push it one step past it.
            // Its range is left as it is.
            const int h = t.sliderPos(kHibernateSlider);
            if (h != 0 && h <= sleep) {
                t.setSliderPos(kHibernateSlider, sleep + 1);
                t.setText(kHibernateLabel, displayTimeLabel(sleep + 1));
            }
        }

        if (control == kHibernateSlider) {
            const int s = t.sliderPos(kSleepSlider);
            t.setSliderRange(kHibernateSlider, s, kLastHibernatePosition);
            const int h = t.sliderPos(kHibernateSlider);
            // At the sleep slider's position hibernation is off: "Never".
            t.setText(kHibernateLabel, h > s ? displayTimeLabel(h) : displayTimeLabel(0));
        }

        t.enableWindow(kApplyButton, true);
        t.enableWindow(kCancelButton, true);
    });
    model.invalidate();
}

void installSliderMovementHandler() { setSliderMovedHandler(onSliderMoved); }

}  // namespace nelvo
