/*
 * Draws an image button from its state: one or two pictures first, then the caption over them.
 * Mode and window buttons share one routine and differ only in the opacity of the picture at rest.
 */
#include "ui/graph_button_drawing.h"

#include "ui/scaled_drawing.h"
#include "ui/window_fonts.h"

namespace nelvo {

namespace {

void drawGraphButton(const ControlState& button, const GraphButtonPictures& pictures, Canvas& canvas,
                     ImageRecord& backBuffer, int restOpacity) {
    if (!button.windowVisible) return;
    const int left = button.rect.x;
    const int top = button.rect.y;
    // Selected before measuring, since the caption's size depends on the font. The previous font
    // is put back at the end, so a return added in between must restore it too.
    const FontSpec previous = canvas.selectFont(dialogFont());
    const TextSize text = canvas.measureText(button.text);
    // Divisions truncate toward zero, a caption wider than the picture included.
    const int x = left + (pictures.normal.width - text.width) / 2;
    const int y = top + (pictures.normal.height - text.height) / 2;

    if (button.inUse) {
        // inUse is tested before mouseOver, so the current mode's button looks the same with the
        // mouse on it. The frame goes first because the lit picture is drawn over it.
        drawPicture(backBuffer, pictures.select, left, top, 128);
        drawPicture(backBuffer, pictures.active, left, top, 128);
    } else if (button.mouseOver) {
        drawPicture(backBuffer, pictures.active, left, top, 128);
    } else {
        drawPicture(backBuffer, pictures.normal, left, top, restOpacity);
    }
    if (!button.text.empty()) canvas.textOut(x, y, button.text, kGraphButtonText);
    canvas.selectFont(previous);
}

}  // namespace

void drawModeButton(const ControlState& button, const GraphButtonPictures& pictures, Canvas& canvas,
                    ImageRecord& backBuffer) {
    drawGraphButton(button, pictures, canvas, backBuffer, kIdleModeButtonOpacity);
}

void drawWindowButton(const ControlState& button, const GraphButtonPictures& pictures, Canvas& canvas,
                      ImageRecord& backBuffer) {
    drawGraphButton(button, pictures, canvas, backBuffer, 128);
}

}  // namespace nelvo
