#pragma once
// The state of one control of the main window: what the native control and
// the program's own control object hold between paints.
#include <string>
#include <vector>

#include "ui/control_kind.h"
#include "ui/dialog_layout.h"

namespace nelvo {

struct ControlState {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    // In pixels, in the window's client coordinates; the layouts move controls.
    ControlRect rect;

    // The native window: a hidden window takes no mouse input and a hidden or
    // disabled one cannot be clicked.
    bool windowVisible = false;
    bool windowEnabled = true;
    // The control object's own visible flag (labels, image statics, sliders):
    // whether the window's paint draws it.
    bool shown = true;

    // The label's text, the check box's or button's caption.
    std::u16string text;

    // Slider: a new trackbar's range is 0..100 at position 0.
    int rangeMin = 0;
    int rangeMax = 100;
    int pos = 0;

    // Check box.
    bool checked = false;

    // Buttons: inUse marks the current mode's button; pressed follows the mouse.
    bool inUse = false;
    bool pressed = false;
    // Image buttons: the mouse is over the button, and a leave report has been
    // asked for and not yet received.
    bool mouseOver = false;
    bool tracking = false;

    // The keyboard focus (window_keyboard): at most one control has it, and
    // the paint rings it while it can take keys.
    bool focused = false;

    // modeList: its items and the selected index, -1 for none.
    std::vector<std::u16string> items;
    int selection = -1;

    // The control's tool in the window's tooltip control: the text shown
    // while the pointer rests on it. Controls without a tool show none.
    bool hasTool = false;
    std::u16string toolText;
};

// The window's tooltip control itself.
struct TooltipControlState {
    bool created = false;
    bool active = false;
    int maxTipWidth = 0;  // pixels
};

}  // namespace nelvo
