#include "ui/slider_movement.h"

#include <string>

#include "app/wide_format.h"
#include "config/language_texts.h"
#include "modes/mode_table.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

// Label formats and texts live in 255-character buffers.
constexpr size_t kLabelChars = 255;

std::u16string levelText(std::u16string_view formatKey, int level) {
    const FormatArg args[] = {FormatArg(level)};
    return formatWide(GetLanguageText(formatKey), args, kLabelChars);
}

std::u16string displayTimeText(int position) { return GetLanguageText(displayTimeAt(position).labelKey); }
std::u16string diskTimeText(int position) { return GetLanguageText(diskTimeAt(position).labelKey); }

}  // namespace

void onSliderMoved(int control) {
    WindowModel& model = windowModel();
    // One lock for the whole reaction, so the monitor thread's slider changes
    // cannot interleave with it; nothing here calls back into the model.
    model.update([control](ControlTable& t) {
        const int p = t.sliderPos(control);

        if (control == kBrightnessSlider) {
            brightnessHoldOff.store(kBrightnessHoldOffCount, std::memory_order_relaxed);
            t.setText(kBrightnessLabel, levelText(u"brightnessLevel", p));
        }
        if (control == kCpuSpeedSlider) t.setText(kCpuSpeedLabel, levelText(u"CPUspeed2", p));

        // The three timeout ranges are set again on every slider message. A
        // timeout slider's label reads its position after its range is set,
        // so it always names an entry of its table.
        t.setSliderRange(kDisplayOffSlider, 0, 15);
        if (control == kDisplayOffSlider) t.setText(kDisplayOffLabel, displayTimeText(t.sliderPos(control)));

        t.setSliderRange(kDiskOffSlider, 0, 13);
        if (control == kDiskOffSlider) t.setText(kDiskOffLabel, diskTimeText(t.sliderPos(control)));

        t.setSliderRange(kSleepSlider, 0, 15);
        if (control == kSleepSlider) {
            const int sleep = t.sliderPos(control);
            t.setText(kSleepLabel, displayTimeText(sleep));
            // Hibernation must come after sleep: push it one step past it.
            // Its range is left as it is.
            const int h = t.sliderPos(kHibernateSlider);
            if (h != 0 && h <= sleep) {
                t.setSliderPos(kHibernateSlider, sleep + 1);
                t.setText(kHibernateLabel, displayTimeText(sleep + 1));
            }
        }

        if (control == kHibernateSlider) {
            const int s = t.sliderPos(kSleepSlider);
            t.setSliderRange(kHibernateSlider, s, 16);
            const int h = t.sliderPos(kHibernateSlider);
            // At the sleep slider's position hibernation is off: "Never".
            t.setText(kHibernateLabel, h > s ? displayTimeText(h) : displayTimeText(0));
        }

        t.enableWindow(kApplyButton, true);
        t.enableWindow(kCancelButton, true);
    });
    model.invalidate();
}

}  // namespace nelvo
