/*
 * Carries out a click or a slide on a control by number, under the limits a mouse user has. Each
 * function checks the control and changes its state inside one WindowModel update, then runs the
 * feature's handler once that update has returned. The result is the reason for a refusal, or
 * nullopt on success; a refused input changes nothing and runs no handler.
 */
#include "ui/control_input.h"

#include "base/command_gate.h"
#include "ui/control_handlers.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

std::string describe(const ControlState& c) {
    return "control " + std::to_string(c.id) + " (" + std::string(controlKindName(c.kind)) + ")";
}

// Why the mouse cannot reach the control; nullopt when it can.
InputRefusal unreachable(const ControlState* c, int control) {
    if (!c) return "control " + std::to_string(control) + " is not a control of the main window";
    if (!c->windowVisible) return describe(*c) + " is a hidden window";
    if (!c->windowEnabled) return describe(*c) + " is disabled";
    return std::nullopt;
}

}  // namespace

InputRefusal clickControl(int control) {
    if (!takingCommands()) return std::string("the program is ending");
    WindowModel& model = windowModel();
    bool toggled = false;
    InputRefusal refusal = model.update([&](ControlTable& t) -> InputRefusal {
        const ControlState* c = t.find(control);
        if (InputRefusal why = unreachable(c, control)) return why;
        if (c->kind == ControlKind::Slider) return describe(*c) + " is moved with ui slide, not clicked";
        if (c->kind == ControlKind::CheckBox) {
            // Only check boxes change state here; for other kinds the click's effect is left to
            // the handler.
            t.setChecked(control, !c->checked);
            toggled = true;
        }
        return std::nullopt;
    });
    if (refusal) return refusal;
    if (toggled) model.invalidate();
    // The result is ignored: a click on a control without a handler still succeeds.
    notifyControlHandler(control);
    return std::nullopt;
}

InputRefusal slideControl(int control, int position) {
    if (!takingCommands()) return std::string("the program is ending");
    InputRefusal refusal = windowModel().update([&](ControlTable& t) -> InputRefusal {
        const ControlState* c = t.find(control);
        // A missing control passes this test and is reported by unreachable, which handles null.
        if (c && c->kind != ControlKind::Slider) return describe(*c) + " is not a slider";
        if (InputRefusal why = unreachable(c, control)) return why;
        // A drag cannot leave the slider's track, so neither may a slide.
        if (position < c->rangeMin || position > c->rangeMax)
            return describe(*c) + " takes " + std::to_string(c->rangeMin) + ".." + std::to_string(c->rangeMax) +
                   "; " + std::to_string(position) + " is out of range";
        // Both ends of the range are accepted: with 0..10, position 10 is set and 11 refused. The
        // new position is in the table before the slider handler runs.
        t.setSliderPos(control, position);
        return std::nullopt;
    });
    if (refusal) return refusal;
    notifySliderMoved(control);
    return std::nullopt;
}

}  // namespace nelvo
