/*
 * Draws label text through the canvas, selecting a font for the call and putting the previous one
 * back even when the text is empty.
 */
#include "ui/label_drawing.h"

#include "ui/label_lines.h"
#include "ui/window_fonts.h"

namespace nelvo {

void drawLabel(const ControlState& label, Canvas& canvas) {
    if (!label.shown) return;
    const FontSpec previous = canvas.selectFont(labelFont());
    if (!label.text.empty()) {
        // Measured once on the whole text, so all lines are spaced alike: a height of 15 gives a
        // step of 27.
        const int step = canvas.measureText(label.text).height + kLabelLineGap;
        int y = label.rect.y;
        for (std::u16string_view line : splitLabelLines(label.text)) {
            canvas.textOut(label.rect.x, y, line, kBlackText);
            y += step;
        }
    }
    canvas.selectFont(previous);
}

void drawRightAlignedLabel(const ControlState& label, Canvas& canvas) {
    if (!label.shown) return;
    const FontSpec previous = canvas.selectFont(versionFont());
    if (!label.text.empty()) {
        const int width = canvas.measureText(label.text).width;
        // Text wider than the label starts left of it, since only the right edge is fixed.
        canvas.textOut(label.rect.x + label.rect.width - width, label.rect.y, label.text, kBlackText);
    }
    canvas.selectFont(previous);
}

}  // namespace nelvo
