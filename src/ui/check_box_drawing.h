#pragma once
// The image check boxes: the device options and the mains/battery switch.
#include <optional>
#include <string_view>

#include "platform/ports/canvas.h"
#include "ui/control_state.h"
#include "ui/image_record.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Marks where the small mode picture goes in the text of box 1060.
inline constexpr std::u16string_view kModeIconPlaceholder = u"###00";

// Where the placeholder stood: the top of its line and the x its text begins.
struct PlaceholderSpot {
    int x = 0;
    int y = 0;
    bool operator==(const PlaceholderSpot&) const = default;
};

// Nothing while the box's window is hidden. Enabled: the checked or the
// unchecked picture by the tick; disabled: the disabled picture, ticked or
// not; at the box's top left. The text (at most 259 characters) begins 3
// pixels right of that picture, black in labelFont(), one line per
// backslash-n, each the text's height + 1 pixels below the one before.
void drawCheckBox(const ControlState& box, const CheckBoxPictures& pictures, Canvas& canvas,
                  ImageRecord& backBuffer);

// The same with lines the text's height + 5 apart, and the first "###00" of
// each line drawn as five blanks. Reports the spot of the last line that held
// one; nullopt when none did (nor when nothing was drawn).
std::optional<PlaceholderSpot> drawCheckBoxWithPlaceholder(const ControlState& box, const CheckBoxPictures& pictures,
                                                           Canvas& canvas, ImageRecord& backBuffer);

// What the box draws, picture and text, as drawCheckBox (`placeholderLines`
// false) or drawCheckBoxWithPlaceholder lays it out: the text may run past
// the box's own rectangle, and the focus ring goes around all of it.
ControlRect checkBoxInkRect(const ControlState& box, const CheckBoxPictures& pictures, Canvas& canvas,
                            bool placeholderLines);

}  // namespace nelvo
