#pragma once
// The keyboard focus's ring: a line two pixels wide in the art's accent
// colour, with cut corners, one pixel clear of the control on every side,
// so it never covers the control's own picture or caption.
#include "ui/dialog_layout.h"
#include "ui/image_record.h"

namespace nelvo {

// Gap between the control and the ring, and the ring's width, in pixels.
inline constexpr int kFocusRingGap = 1;
inline constexpr int kFocusRingWidth = 2;

// Draws the ring around `control` into the 32-bit `target`, clipped to it.
// `control` is in logical pixels; on a target of a larger scale the gap and
// the width grow with it, so the ring looks the same, drawn at the
// target's resolution.
void drawFocusRing(const ControlRect& control, ImageRecord& target);

}  // namespace nelvo
