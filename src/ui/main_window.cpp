#include "ui/main_window.h"

#include "base/global_state.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void attachControls() {
    // Filled in with its feature: attaches the custom controls to the dialog's control numbers.
}

void appendAboutMenuItem() {
    // Filled in with its feature: appends the About item to the window's system menu.
}

void setWindowIcons() {
    // Filled in with its feature: sets the window's big and small icons.
}

void loadBackgroundImage() {
    // Filled in with its feature: loads "image\background.png" and creates backBuffer of its size.
}

void fitWindowToBackground() {
    // Filled in with its feature: removes the caption and sizes the window to the background picture.
}

void loadStaticBitmaps() {
    // Filled in with its feature: loads the bitmaps of the image statics and the window's small pictures.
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

void layoutControls() {
    // Filled in with its feature: lays out the controls.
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
    windowModel().setSliderRange(kBrightnessSlider, 0, 7);
}

void onPaintMessage() {
    WindowSnapshot state = windowModel().beginRepaint();
    // Filled in with its feature: composes backBuffer from `state` and shows it.
    (void)state;
}

}  // namespace nelvo
