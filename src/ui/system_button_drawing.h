#pragma once
// Apply, Cancel and Default: a caption over a picture that follows the
// enabled and pressed state.
#include "platform/ports/canvas.h"
#include "ui/control_state.h"
#include "ui/image_record.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Nothing while the button's window is hidden. Enabled and pressed: the
// pressed picture, the caption 2 pixels right and down; enabled: the enabled
// picture; disabled: the disabled picture. The caption, black in the dialog
// font, is centred across the enabled picture and stands a quarter of the
// free height plus 3 pixels from its top.
void drawSystemButton(const ControlState& button, const SystemButtonPictures& pictures, Canvas& canvas,
                      ImageRecord& backBuffer);

}  // namespace nelvo
