#pragma once
// The image buttons: the five mode buttons, help and close. Each is drawn
// from its pictures by the state the mouse and the current mode leave it in.
#include "platform/ports/canvas.h"
#include "ui/control_state.h"
#include "ui/image_record.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Opacity of an idle mode button's picture: its colours at 100/128, darker.
inline constexpr int kIdleModeButtonOpacity = 100;

// Nothing while the button's window is hidden. In use: the frame, then the
// lit picture over it; otherwise under the mouse: the lit picture; otherwise
// the rest picture at kIdleModeButtonOpacity. Each at the button's top left,
// into `backBuffer`; a caption (none of the mode buttons has one) centred on
// the rest picture in light grey.
void drawModeButton(const ControlState& button, const GraphButtonPictures& pictures, Canvas& canvas,
                    ImageRecord& backBuffer);

// The same, with the rest picture at full strength (help and close).
void drawWindowButton(const ControlState& button, const GraphButtonPictures& pictures, Canvas& canvas,
                      ImageRecord& backBuffer);

}  // namespace nelvo
