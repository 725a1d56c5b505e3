#pragma once
// The window's drawing at the screen's device pixel ratio. The layout (the
// controls' rectangles, the mouse, the pictures' sizes) stays in the window's
// logical pixels; the off-screen picture has `scale` pixels per logical pixel
// (ImageRecord::scale), and these routines place each picture at the
// matching device pixels, taking the picture's twin at that scale
// (ImageRecord::atScale) in its place. At scale 1 they are blendImage and
// stretchCopy themselves, bit for bit.
#include <cstdint>

#include "ui/dialog_layout.h"
#include "ui/image_record.h"

namespace nelvo {

// A logical coordinate in device pixels: rounded to the nearest.
int32_t devicePixel(int32_t logical, double scale);
// A logical rectangle in device pixels, each edge rounded on its own, so
// rectangles that touch stay touching.
ControlRect deviceRect(const ControlRect& logical, double scale);

// What stands for `picture` in a target of `scale`: the picture itself at
// scale 1, its twin at that scale, or null when it has none.
const ImageRecord* pictureAtScale(const ImageRecord& picture, double scale);

// blendImage of `picture` at logical (x, y) into `target`. At a scale
// above 1 a picture without a twin at that scale draws nothing.
void drawPicture(ImageRecord& target, const ImageRecord& picture, int32_t x, int32_t y, int32_t opacity);
// stretchCopy of `picture` onto the logical rectangle `rect` of `target`.
void copyPicture(ImageRecord& target, const ControlRect& rect, const ImageRecord& picture);

}  // namespace nelvo
