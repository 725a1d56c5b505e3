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
// nothing smoother is needed. Either record may be 32-bit or 24-bit, as the
// loaders give them: a 24-bit pixel copied into a 32-bit record lands opaque
// (alpha 255), a 32-bit one copied into a 24-bit record loses its alpha. An
// empty record or target draws nothing.
void stretchCopy(ImageRecord& destination, const ControlRect& target, const ImageRecord& source);

}  // namespace nelvo
