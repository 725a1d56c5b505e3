#pragma once
// The main window's off-screen picture (backBuffer): made at start-up at the
// background's size, composed again on every paint and shown in one copy.
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/image_record.h"
#include "ui/main_window_paint.h"

namespace nelvo {

// Start-up: backBuffer takes the background's size and the window is sized
// to it (0 x 0, no visible area, when the background is missing). The
// window's size is in logical pixels; backBuffer has the screen's device
// pixel ratio (the window host's) in pixels per logical pixel, and the
// pictures their twins at that ratio.
void createBackBuffer();

// WM_DPICHANGED: the screen's ratio changed. The pictures' twins and
// backBuffer are made anew at the host's new ratio and the window is
// repainted; the layout (the window's size, the controls, the mouse) stays
// as it is. Nothing is done when the ratio is the one painted at.
void onDevicePixelRatioChanged();

// WM_PAINT, on the window's thread: takes the pending repaint and, while the
// window is shown, composes the model's state into backBuffer, moves the mode
// picture to its place in the text of box 1060, gives the power-source
// tooltip its text, and presents the picture to the window. Only what changed
// since the last paint is composed and presented (window_damage): a repaint
// in which nothing changed draws and presents nothing, though the charging
// animation moves on a frame. A hidden window is not painted (the animation
// then stands still); showing it paints all of it.
void onPaintMessage(const PowerSourceState& power = {});

// The last painted picture, as the screen shows it: rows of red, green, blue
// bytes, top to bottom, in device pixels (`scale` of them a logical pixel).
// Window thread only.
struct PaintedPicture {
    int width = 0;
    int height = 0;
    double scale = 1.0;
    std::vector<std::uint8_t> rgb;
};
// Nullopt before the first paint.
std::optional<PaintedPicture> lastPaintedPicture();

// The charging animation's frame the next paint shows, 0..15.
int batteryFrame();
// Paints so far (repaints handled while shown, each a frame of the charging
// animation, whether or not anything changed), and what the last one drew
// for the power source.
int paintCount();
PowerSourceLook lastPowerSourceLook();

}  // namespace nelvo
