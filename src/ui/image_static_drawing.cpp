/*
 * Draws one slot of a control's picture set at the control's corner, checking the slot before it
 * indexes the array.
 */
#include "ui/image_static_drawing.h"

#include "ui/scaled_drawing.h"

namespace nelvo {

void drawImageStatic(const ControlState& image, const ImageStaticPictures& pictures, int slot,
                     ImageRecord& backBuffer, int opacity) {
    if (!image.shown || slot < 0 || slot >= kImageStaticSlots) return;
    drawPicture(backBuffer, pictures.images[slot], image.rect.x, image.rect.y, opacity);
}

}  // namespace nelvo
