#pragma once
// What the window does when the user moves one of the six setting sliders.
#include "platform/ports/window_messages.h"

namespace nelvo {

// WM_HSCROLL as the window receives it here: lParam carries the slider's
// control number (where the window system would put its window handle);
// wParam, the notification code, is not used: every code is handled alike.
inline WindowMessage sliderMovedMessage(int control) {
    return {WM_HSCROLL, 0, static_cast<intptr_t>(control)};
}

// The slider movement rules: the moved slider's value label takes its text,
// the timeout sliders' ranges are set again, the hibernate slider keeps above
// the sleep slider, Apply and Cancel are enabled and the window is repainted.
// Moving the brightness slider holds off the hardware brightness mirror.
// Runs on the window's thread; `control` may be any number (only the ranges,
// Apply, Cancel and the repaint then change).
void onSliderMoved(int control);

// Makes onSliderMoved the handler of the sliders' input (setSliderMovedHandler).
void installSliderMovementHandler();

}  // namespace nelvo
