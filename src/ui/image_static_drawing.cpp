#include "ui/image_static_drawing.h"

#include "ui/image/blend_image.h"

namespace nelvo {

void drawImageStatic(const ControlState& image, const ImageStaticPictures& pictures, int slot,
                     ImageRecord& backBuffer, int opacity) {
    if (!image.shown || slot < 0 || slot >= kImageStaticSlots) return;
    blendImage(backBuffer, pictures.images[slot], image.rect.x, image.rect.y, opacity);
}

}  // namespace nelvo
