#pragma once
// The image statics: the row icons, the power-source icon and the small mode
// picture inside the text of box 1060.
#include "ui/control_state.h"
#include "ui/image_record.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Picture `slot` (0..9) at the static's top left at `opacity`, when the
// static's own visible flag is set; nothing for a slot out of range.
void drawImageStatic(const ControlState& image, const ImageStaticPictures& pictures, int slot,
                     ImageRecord& backBuffer, int opacity = 128);

}  // namespace nelvo
