#pragma once
// Composing the main window's picture: the background, every control in the
// window's paint order, and the power-source icon with its charging frames.
#include <optional>
#include <span>

#include "platform/ports/canvas.h"
#include "ui/check_box_drawing.h"
#include "ui/image_record.h"
#include "ui/window_model.h"
#include "ui/window_pictures.h"

namespace nelvo {

// The battery flags the power-source icon shows.
struct PowerSourceState {
    bool noBattery = false;
    bool mainsTimerMode = false;  // the system reports mains power
    bool batteryCharging = false;
    bool chargeWordHigh = false;  // the charge word stands above its high mark
    int chargePercent = 255;      // the battery's charge; 255 while unknown
};

// What the power-source icon draws: picture slots of control 1047 (frame -1
// when there is none) and the language key of the source ("AC", "Battery").
struct PowerSourceLook {
    int base = 0;
    int frame = -1;
    const char16_t* sourceKey = u"AC";
    bool operator==(const PowerSourceLook&) const = default;
};

// Frames of the charging animation, 16 long: one per paint.
inline constexpr int kBatteryFrames = 16;
// The small mode picture stands this far above the line of its placeholder.
inline constexpr int kModeIconRise = 10;

// The icon for `state` at `batteryFrame` (0..15): no battery: slot 3; on
// mains and charging: slot 2 with the frame of the sequence over it (Charging,
// Red1, Red2, Red3 a frame each while the charge word is high, otherwise
// Charging, Yellow1, Yellow2, Yellow3 four frames each); on mains: slot 0; on
// battery: slot 1.
PowerSourceLook powerSourceLook(const PowerSourceState& state, int batteryFrame);

// What the window does after a paint besides showing the picture.
struct PaintOutcome {
    PowerSourceLook powerSource;
    // Where the "###00" of box 1060 stood; the small mode picture (1048) was
    // drawn kModeIconRise pixels above it. Absent when the text holds none:
    // the picture is then neither moved nor drawn.
    std::optional<PlaceholderSpot> modeIconAt;
};

// Draws the whole window into `backBuffer` (steps 1 to 14 of a paint: the
// background copied, the mode buttons, help and close, the power-source icon,
// the row icons, the battery and load labels, the rows' captions and values,
// the sliders, the version, box 1060 with its mode picture, the device boxes,
// Apply, Cancel and Default; last the keyboard focus's ring), with `canvas` drawing the texts into the same
// pixels. Advances `batteryFrame` by one, modulo 16. `backBuffer` must be a
// 32-bit picture (the background's size); an empty one gets no drawing.
PaintOutcome paintMainWindow(const WindowSnapshot& controls, const WindowPictures& pictures,
                             const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                             ImageRecord& backBuffer);

// The same paint limited to the rectangles of `region` (window pixels): in
// each, the background and then every control whose extent (`extents`, by
// index in controls.controls(), see paintExtents) reaches into it, in the
// same order, clipped to it; so each pixel inside comes out as the whole
// paint draws it and none outside changes. Advances `batteryFrame` once. The
// mode picture's spot is reported only when box 1060 was drawn.
PaintOutcome paintMainWindowPart(const WindowSnapshot& controls, const WindowPictures& pictures,
                                 const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                                 ImageRecord& backBuffer, std::span<const ControlRect> region,
                                 std::span<const ControlRect> extents);

// The rectangle the focus ring goes around (the ring itself stands
// kFocusRingGap + kFocusRingWidth pixels outside it), none when no control
// that can take keys has the focus.
std::optional<ControlRect> focusRingRect(const WindowSnapshot& controls, const WindowPictures& pictures,
                                         Canvas& canvas);

}  // namespace nelvo
