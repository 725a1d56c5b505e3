#pragma once
// Repainting only what changed. While the window is shown, most repaints
// follow the status pass: a figure or two, the charging frame. The last
// painted state is kept; a repaint compares the controls with it, gathers
// where the changed ones were drawn and are drawn now, and paints only there
// (paintMainWindowPart), so the picture stays the one a whole paint of the
// same state would give. All rectangles are in the window's own pixels.
#include <optional>
#include <span>
#include <vector>

#include "platform/ports/canvas.h"
#include "ui/main_window_paint.h"
#include "ui/window_model.h"
#include "ui/window_pictures.h"

namespace nelvo {

// Pixels kept around a text's cell: ink may reach past it (a glyph's
// overhang, a fallback font's taller glyphs, the antialiased edge).
inline constexpr int kTextInkMargin = 8;

// Where the paint's drawing of control `c` may reach: its pictures (every
// one its states can show) and its text with kTextInkMargin around; for box
// 1060 also the mode picture drawn in its text. Empty for a control the paint
// does not draw or draws nothing of (hidden).
ControlRect paintExtent(const ControlState& c, const WindowPictures& pictures, Canvas& canvas);
// paintExtent of every control, by index in controls.controls().
std::vector<ControlRect> paintExtents(const WindowSnapshot& controls, const WindowPictures& pictures, Canvas& canvas);

// Whether two states of a control may be drawn differently (a text, a state,
// a position, a visibility). Tooltips, the mode list's items and the mouse's
// tracking request do not show in the picture; the mode picture (1048) is
// placed by the paint itself, so only its visibility counts.
bool drawsDifferently(const ControlState& before, const ControlState& now);

// What a repaint did.
struct WindowRepaint {
    PaintOutcome outcome;
    // The rectangles painted (the whole window for a whole paint), none when
    // nothing had changed: then nothing was drawn.
    std::vector<ControlRect> region;
    bool whole = false;
};

class WindowDamage {
public:
    // The next repaint paints the whole window (a new back buffer, new
    // pictures, a window shown again).
    void forget();

    // Paints into `backBuffer` what differs between the last painted state
    // and this one: `controls`, the power source's look at `batteryFrame`.
    // The whole window when `whole` is asked for, on the first repaint, and
    // when the battery comes or goes (the battery figures appear or vanish).
    // Advances `batteryFrame` by one, painted or not, as a paint does.
    WindowRepaint repaint(const WindowSnapshot& controls, const WindowPictures& pictures,
                          const PowerSourceState& power, int& batteryFrame, Canvas& canvas, ImageRecord& backBuffer,
                          bool whole);

private:
    WindowRepaint paintWhole(const WindowSnapshot& controls, const WindowPictures& pictures,
                             const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                             ImageRecord& backBuffer);

    std::optional<WindowSnapshot> painted_;
    std::vector<ControlRect> extents_;  // of painted_'s controls
    PowerSourceLook look_;
    bool noBattery_ = false;
    std::optional<ControlRect> ring_;   // the focus ring's pixels, as painted
};

}  // namespace nelvo
