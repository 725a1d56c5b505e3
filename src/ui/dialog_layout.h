#pragma once
// Dialog 102, the main window, as its resource describes it: every control by
// number with its kind, rectangle in dialog units, text and window state.
#include <span>
#include <string_view>

#include "ui/control_kind.h"

namespace nelvo {

// x, y, width, height, in dialog units or in pixels.
struct ControlRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ControlRect&) const = default;
};

struct DialogControl {
    int id;
    ControlKind kind;
    ControlRect dialogUnits;
    std::u16string_view resourceText;
    // Labels, row icons and the mode list are hidden windows: they take no
    // mouse input and are drawn (or not) by the window's paint alone.
    bool windowVisible;
};

// The dialog's size in dialog units; the window itself takes the background
// picture's size.
inline constexpr int kDialogWidthUnits = 446;
inline constexpr int kDialogHeightUnits = 289;

// The dialog font's base units are 7 x 15 pixels: x * 7 / 4, y * 15 / 8,
// rounded to the nearest pixel (halves away from zero).
int dialogUnitsToPixelsX(int units);
int dialogUnitsToPixelsY(int units);
ControlRect dialogUnitsToPixels(const ControlRect& units);

// Every control of the dialog, in control-number order.
std::span<const DialogControl> dialogControls();
// The control's resource entry, or null for a number the dialog does not have.
const DialogControl* findDialogControl(int id);

}  // namespace nelvo
