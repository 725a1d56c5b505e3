/*
 * Draws the image check boxes and measures the area they cover. Both public drawing functions go
 * through drawBox and differ only in line gap and placeholder handling; the picture goes into the
 * back buffer, the text onto the canvas. checkBoxInkRect repeats that layout arithmetic without
 * drawing, so a change to the gaps, the text limit or the line splitting must be made in both.
 */
#include "ui/check_box_drawing.h"

#include <algorithm>
#include <string>

#include "ui/scaled_drawing.h"
#include "ui/label_lines.h"
#include "ui/window_fonts.h"

namespace nelvo {

namespace {

// The window text as a 260-character buffer holds it.
constexpr std::size_t kCheckBoxTextChars = 259;
// Pixels between the picture and the text.
constexpr int kTextGap = 3;
constexpr int kLineGap = 1;
constexpr int kPlaceholderLineGap = 5;

std::optional<PlaceholderSpot> drawBox(const ControlState& box, const CheckBoxPictures& pictures, Canvas& canvas,
                                       ImageRecord& backBuffer, int lineGap, bool placeholder) {
    if (!box.windowVisible) return std::nullopt;
    const std::u16string_view text = std::u16string_view(box.text).substr(0, kCheckBoxTextChars);
    // Disabled takes precedence over the tick.
    const ImageRecord& picture =
        !box.windowEnabled ? pictures.disabled : (box.checked ? pictures.checked : pictures.unchecked);
    drawPicture(backBuffer, picture, box.rect.x, box.rect.y, 128);
    if (text.empty()) return std::nullopt;

    const int textX = box.rect.x + picture.width + kTextGap;
    const FontSpec previous = canvas.selectFont(labelFont());
    // The height is measured once on the whole text and serves as the step for every line.
    const int step = canvas.measureText(text).height + lineGap;
    std::optional<PlaceholderSpot> spot;
    int y = box.rect.y;
    for (std::u16string_view line : splitLabelLines(text)) {
        const std::size_t at = placeholder ? line.find(kModeIconPlaceholder) : std::u16string_view::npos;
        if (at == std::u16string_view::npos) {
            canvas.textOut(textX, y, line, kBlackText);
        } else {
            // The blanks keep the line's character count, so the text behind the placeholder is
            // still drawn after a gap.
            std::u16string blanked(line);
            blanked.replace(at, kModeIconPlaceholder.size(), kModeIconPlaceholder.size(), u' ');
            canvas.textOut(textX, y, blanked, kBlackText);
            // The x is the width of the text before the placeholder, measured in the label font
            // still selected. A later line with a placeholder overwrites the spot.
            spot = PlaceholderSpot{textX + canvas.measureText(line.substr(0, at)).width, y};
        }
        y += step;
    }
    // The canvas is shared with the caller, so its earlier font is put back.
    canvas.selectFont(previous);
    return spot;
}

}  // namespace

ControlRect checkBoxInkRect(const ControlState& box, const CheckBoxPictures& pictures, Canvas& canvas,
                            bool placeholderLines) {
    const ImageRecord& picture = box.checked ? pictures.checked : pictures.unchecked;
    // Starts from the larger of picture and box rectangle, so the result is never smaller than the
    // box itself.
    ControlRect ink{box.rect.x, box.rect.y, std::max(picture.width, box.rect.width), std::max(picture.height, box.rect.height)};
    const std::u16string_view text = std::u16string_view(box.text).substr(0, kCheckBoxTextChars);
    if (text.empty()) return ink;
    const FontSpec previous = canvas.selectFont(labelFont());
    const int lineHeight = canvas.measureText(text).height;
    int width = 0;
    int lines = 0;
    for (std::u16string_view line : splitLabelLines(text)) {
        width = std::max(width, canvas.measureText(line).width);
        ++lines;
    }
    canvas.selectFont(previous);
    const int gap = placeholderLines ? kPlaceholderLineGap : kLineGap;
    ink.width = std::max(ink.width, picture.width + kTextGap + width);
    // The last line has no gap below it: two lines of height 12 with gap 5 give 2 * 17 - 5 = 29.
    ink.height = std::max(ink.height, lines * (lineHeight + gap) - gap);
    return ink;
}

void drawCheckBox(const ControlState& box, const CheckBoxPictures& pictures, Canvas& canvas,
                  ImageRecord& backBuffer) {
    drawBox(box, pictures, canvas, backBuffer, kLineGap, false);
}

std::optional<PlaceholderSpot> drawCheckBoxWithPlaceholder(const ControlState& box, const CheckBoxPictures& pictures,
                                                           Canvas& canvas, ImageRecord& backBuffer) {
    return drawBox(box, pictures, canvas, backBuffer, kPlaceholderLineGap, true);
}

}  // namespace nelvo
