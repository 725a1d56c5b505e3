#pragma once
// The setting sliders: a track and a thumb, copied (not blended) into the
// window's picture.
#include "ui/control_state.h"
#include "ui/image_record.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Nothing when the slider's own visible flag is clear. Otherwise the track
// picture copied onto sliderTrackRect, then the thumb picture (enabled) or
// the disabled thumb picture copied onto sliderThumbRect (stretchCopy).
void drawSlider(const ControlState& slider, const SliderPictures& pictures, ImageRecord& backBuffer);

}  // namespace nelvo
