#pragma once
// The labels of the main window (row captions, value texts, battery and load
// figures, the version). A label draws only text, black, with a transparent
// background, straight into the canvas's target.
#include "platform/ports/canvas.h"
#include "ui/control_state.h"

namespace nelvo {

// Extra pixels between the lines of a label.
inline constexpr int kLabelLineGap = 12;

// Nothing when the label's own visible flag is clear or its text is empty.
// Otherwise each line in labelFont() from the label's top left, the next line
// (after a backslash-n) the text's height + 12 pixels lower. The canvas's
// font is put back afterwards.
void drawLabel(const ControlState& label, Canvas& canvas);

// One line in versionFont(), ending at the label's right edge.
void drawRightAlignedLabel(const ControlState& label, Canvas& canvas);

}  // namespace nelvo
