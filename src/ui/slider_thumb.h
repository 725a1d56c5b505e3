#pragma once
// Where a slider's track and thumb stand, for drawing and for the mouse.
#include "ui/control_state.h"
#include "ui/window_pictures.h"

namespace nelvo {

// The track: the slider's rectangle less 6 pixels on the left and 8 on the
// right, 8 at the top and 6 at the bottom.
ControlRect sliderTrackRect(const ControlRect& slider);

// The thumb is the size of its picture (13 x 19, the size the art is drawn
// for, when the picture is missing), 3 pixels below the slider's top. Its
// left edge runs along the track from the track's left (the range's minimum)
// to the track's right less the thumb's width (the maximum), in proportion to
// the position (rounded down).
ControlRect sliderThumbRect(const ControlState& slider, const SliderPictures& pictures);

// The position whose thumb's left edge is nearest to `thumbLeft`, within the
// slider's range: the inverse of sliderThumbRect, for dragging.
int sliderPosForThumbLeft(const ControlState& slider, const SliderPictures& pictures, int thumbLeft);

// What a click on the track beside the thumb moves: a fifth of the range,
// at least 1 (a trackbar's page).
int sliderPageSize(const ControlState& slider);

}  // namespace nelvo
