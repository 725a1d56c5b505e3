/*
 * Gives each control kind the fixed lower-case word the control channel prints for it.
 */
#include "ui/control_kind.h"

namespace nelvo {

std::string_view controlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::ModeButton: return "modebutton";
    case ControlKind::WindowButton: return "windowbutton";
    case ControlKind::SystemButton: return "systembutton";
    case ControlKind::Label: return "label";
    case ControlKind::ImageStatic: return "image";
    case ControlKind::Slider: return "slider";
    case ControlKind::CheckBox: return "checkbox";
    case ControlKind::ProgressBar: return "progressbar";
    case ControlKind::ModeList: return "list";
    }
    // Reached only by a value outside the enumeration; a new kind needs its own case above.
    return "unknown";
}

}  // namespace nelvo
