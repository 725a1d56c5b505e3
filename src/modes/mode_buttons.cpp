/*
 * Turns a clicked button's control number into a mode index, 1003 giving 3, and passes it to
 * selectMode.
 */
#include "modes/mode_buttons.h"

#include "modes/mode_selection.h"
#include "modes/mode_table.h"
#include "modes/profiles.h"
#include "ui/control_handlers.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void onModeButtonClicked(int control) {
    const int mode = control - kModeButtonFirst;
    if (mode < 0 || mode >= kModeCount) return;
    WindowModel& model = windowModel();
    // This marking does not wait for the mode lock; selectMode takes that lock and marks the
    // buttons again from the list selection.
    model.update([control](ControlTable& t) {
        for (int button = kModeButtonFirst; button <= kModeButtonLast; ++button) t.setInUse(button, button == control);
    });
    model.invalidate();
    selectMode(mode);
}

void installModeHandlers() {
    for (int button = kModeButtonFirst; button <= kModeButtonLast; ++button)
        setControlHandler(button, onModeButtonClicked);
    setControlHandler(kAcDcSwitchCheckBox, onAcDcSwitchClicked);
}

}  // namespace nelvo
