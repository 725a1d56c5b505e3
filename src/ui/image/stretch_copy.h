#pragma once
// Copying a picture onto a rectangle of another, scaled to fit.
#include "ui/dialog_layout.h"
#include "ui/image_record.h"

namespace nelvo {

// Copies all of `source` onto `target` (x, y, width, height) of
// `destination`, clipped to the destination: every byte of the picked source
// pixel replaces the destination's, alpha included, with no blending (a
// source copy). Scaling picks the nearest source pixel: destination column i
// takes source column i * source width / target width (rows likewise), so a
// target of the picture's own size is an exact copy and a larger one repeats
// whole pixels. The window's track and thumbs are drawn at their own size, so
// nothing smoother is needed. Only 32-bit records with pixels take part; an
// empty target draws nothing.
void stretchCopy(ImageRecord& destination, const ControlRect& target, const ImageRecord& source);

}  // namespace nelvo
