#pragma once
// What kind of control a control number of the main window is.
#include <string_view>

namespace nelvo {

enum class ControlKind {
    ModeButton,    // the five mode buttons
    WindowButton,  // help and close
    SystemButton,  // Apply, Cancel, Default
    Label,         // text drawn by the window; a hidden window
    ImageStatic,   // picture slots drawn by the window
    Slider,        // the six setting sliders
    CheckBox,      // device options and the mains/battery switch
    ProgressBar,   // the battery charge bar, kept hidden
    ModeList,      // the hidden drop-down list of modes
};

// The kind's name as the control channel prints it ("slider", "checkbox", ...).
std::string_view controlKindName(ControlKind kind);

inline bool isButtonKind(ControlKind kind) {
    return kind == ControlKind::ModeButton || kind == ControlKind::WindowButton ||
           kind == ControlKind::SystemButton;
}

}  // namespace nelvo
