#include "ui/system_button_drawing.h"

#include "ui/scaled_drawing.h"
#include "ui/window_fonts.h"

namespace nelvo {

namespace {
// How far a pressed button's caption moves right and down: one pixel, so a
// caption centred in the button stays inside it.
constexpr int kPressedShift = 1;
}  // namespace

void drawSystemButton(const ControlState& button, const SystemButtonPictures& pictures, Canvas& canvas,
                      ImageRecord& backBuffer) {
    if (!button.windowVisible) return;
    const int left = button.rect.x;
    const int top = button.rect.y;
    const FontSpec previous = canvas.selectFont(dialogFont());
    const TextSize text = canvas.measureText(button.text);
    // Centred on the face, which is the picture less its one-pixel lower edge.
    int x = left + (pictures.enable.width - text.width) / 2;
    int y = top + (pictures.enable.height - 1 - text.height) / 2;

    const ImageRecord* picture = &pictures.disable;
    if (button.windowEnabled && button.pressed) {
        picture = &pictures.doing;
        x += kPressedShift;
        y += kPressedShift;
    } else if (button.windowEnabled) {
        picture = &pictures.enable;
    }
    drawPicture(backBuffer, *picture, left, top, 128);
    if (!button.text.empty()) canvas.textOut(x, y, button.text, button.windowEnabled ? kBlackText : kDisabledText);
    canvas.selectFont(previous);
}

}  // namespace nelvo
