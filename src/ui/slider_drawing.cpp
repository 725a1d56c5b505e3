/*
 * Paints one slider by copying its track and then its thumb, which must come second because it
 * lies over the track.
 */
#include "ui/slider_drawing.h"

#include "ui/slider_thumb.h"
#include "ui/scaled_drawing.h"

namespace nelvo {

void drawSlider(const ControlState& slider, const SliderPictures& pictures, ImageRecord& backBuffer) {
    if (!slider.shown) return;
    copyPicture(backBuffer, sliderTrackRect(slider.rect), pictures.background);
    const ImageRecord& thumb = slider.windowEnabled ? pictures.thumb : pictures.disabledThumb;
    // The rectangle is sized from the enabled thumb's picture, even when the disabled one is
    // copied into it.
    copyPicture(backBuffer, sliderThumbRect(slider, pictures), thumb);
}

}  // namespace nelvo
