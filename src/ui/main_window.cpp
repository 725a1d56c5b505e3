#include "ui/main_window.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/global_state.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "ui/control_ids.h"
#include "ui/dialog_layout.h"
#include "ui/window_model.h"
#include "ui/window_pictures.h"

namespace nelvo {

void attachControls() {
    loadWindowPictures(windowPictures());
    fitButtonsToPictures(windowPictures());
}

void applyControlCaptions() {
    // The captions are looked up before the lock: the lookup reads files.
    std::vector<std::pair<int, std::u16string>> captions;
    const WindowSnapshot controls = windowModel().snapshot();
    for (const ControlState& c : controls.controls()) {
        if (c.kind != ControlKind::Label && c.kind != ControlKind::CheckBox) continue;
        if (std::optional<std::u16string> caption = controlCaption(c.id)) captions.emplace_back(c.id, *caption);
    }
    windowModel().update([&](ControlTable& t) {
        for (auto& [id, caption] : captions) t.setText(id, std::move(caption));
    });
    // A language: the whole window.
    windowModel().invalidateAll();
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
    // The series text of the options file, then the version the script passed.
    const FormatArg args[] = {std::u16string_view(globalState.versionSeries),
                              std::u16string_view(globalState.PWMversion)};
    // The label's buffer holds 255 characters.
    std::u16string text = formatWide(u"%s ,%s", args, kLanguageTextChars);
    windowModel().update(&ControlTable::setText, kVersionLabel, std::move(text));
}

void setCommitButtonCaptions() {
    // "IDC_BUTTON_default " keeps its trailing blank: the key is asked for so.
    std::u16string apply = GetLanguageText(u"IDC_BUTTON_Apply");
    std::u16string cancel = GetLanguageText(u"IDC_BUTTON_Cancel");
    std::u16string byDefault = GetLanguageText(u"IDC_BUTTON_default ");
    WindowModel& model = windowModel();
    model.update([&](ControlTable& t) {
        t.setText(kApplyButton, std::move(apply));
        t.setText(kCancelButton, std::move(cancel));
        t.setText(kDefaultButton, std::move(byDefault));
    });
    model.invalidate();
}

void setBrightnessRange() {
    // Without a repaint of its own, like the range messages of the trackbar.
    windowModel().update(&ControlTable::setSliderRange, kBrightnessSlider, 0, 7);
}

}  // namespace nelvo
