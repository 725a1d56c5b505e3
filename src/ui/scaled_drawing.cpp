/*
 * Turns logical coordinates into device pixels and picks the picture that fits the target's scale.
 * Both drawing routines go through pictureAtScale first and draw nothing when it returns null.
 */
#include "ui/scaled_drawing.h"

#include <cmath>

#include "ui/image/blend_image.h"
#include "ui/image/stretch_copy.h"

namespace nelvo {

int32_t devicePixel(int32_t logical, double scale) {
    // Halves round away from zero: 3 at scale 1.5 is 4.5 and becomes 5.
    return scale == 1.0 ? logical : static_cast<int32_t>(std::lround(logical * scale));
}

ControlRect deviceRect(const ControlRect& logical, double scale) {
    const int32_t left = devicePixel(logical.x, scale);
    const int32_t top = devicePixel(logical.y, scale);
    // The size is the difference of rounded edges. At 1.5, x = 1 with width 1 covers 2 to 3, and a
    // neighbour at x = 2 starts at 3.
    return {left, top, devicePixel(logical.x + logical.width, scale) - left,
            devicePixel(logical.y + logical.height, scale) - top};
}

const ImageRecord* pictureAtScale(const ImageRecord& picture, double scale) {
    if (scale == picture.scale) return &picture;
    if (picture.atScale && picture.atScale->scale == scale) return picture.atScale.get();
    return nullptr;
}

void drawPicture(ImageRecord& target, const ImageRecord& picture, int32_t x, int32_t y, int32_t opacity) {
    if (const ImageRecord* p = pictureAtScale(picture, target.scale))
        blendImage(target, *p, devicePixel(x, target.scale), devicePixel(y, target.scale), opacity);
}

void copyPicture(ImageRecord& target, const ControlRect& rect, const ImageRecord& picture) {
    if (const ImageRecord* p = pictureAtScale(picture, target.scale))
        stretchCopy(target, deviceRect(rect, target.scale), *p);
}

}  // namespace nelvo
