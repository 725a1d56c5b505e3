#include "ui/main_window.h"

#include "base/global_state.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void attachControls() {
    // Filled in with its feature: attaches the custom controls to the dialog's control numbers.
}

void enableSettingSliders(bool enabled) {
    WindowModel& model = windowModel();
    model.update([enabled](ControlTable& t) {
        for (int slider = kFirstSettingSlider; slider <= kLastSettingSlider; ++slider)
            t.enableWindow(slider, enabled);
    });
    // The window draws the thumbs, so a change of state needs its repaint.
    model.invalidate();
}

void initPanelButtons() {
    WindowModel& model = windowModel();
    model.update([](ControlTable& t) {
        // Any stored value but 0 ticks the box, an absent one (-1) included.
        t.setChecked(kAcDcSwitchCheckBox, globalState.ACDCswitch != 0);
        t.enableWindow(kApplyButton, false);
        t.enableWindow(kCancelButton, false);
        t.setInUse(kManualButton, false);
        t.setInUse(kCloseButton, false);
    });
    model.invalidate();
}

void setVersionLabel() {
    // Filled in with its feature: sets the version label from the options file and the series script.
}

void setCommitButtonCaptions() {
    // Filled in with its feature: sets the captions of Apply, Cancel and Default from the language texts.
}

void setBrightnessRange() {
    // Without a repaint of its own, like the range messages of the trackbar.
    windowModel().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
}

void onPaintMessage() {
    WindowSnapshot state = windowModel().beginRepaint();
    // Filled in with its feature: composes backBuffer from `state` and shows it.
    (void)state;
}

}  // namespace nelvo
