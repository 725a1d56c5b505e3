/*
 * Keeps the window's off-screen picture and brings it to the screen. Start-up makes the buffer and
 * sizes the window to the background; a new pixel ratio makes the buffer again through the same
 * helper. A paint message takes the model's pending repaint, has the damage record compose the
 * changes into the buffer, then hands the changed rectangles to the window host. Buffer, damage
 * record, animation frame and paint count live together in the shared UI state, which the readers
 * at the end report from.
 */
#include "ui/main_window_surface.h"

#include "base/global_state.h"
#include "platform/ports/canvas.h"
#include "platform/ports/platform.h"
#include "platform/ports/window_host.h"
#include "ui/control_ids.h"
#include "ui/ui_state.h"
#include "ui/window_accessibility.h"
#include "ui/scaled_drawing.h"
#include "ui/window_damage.h"
#include "ui/window_pictures.h"
#include "ui/window_tooltips.h"

namespace nelvo {

namespace {

using Surface = WindowSurfaceState;

Surface& surface() { return uiState().surface; }

// The target borrows the image's pixels, so it must be used before the image is released or made
// anew.
CanvasTarget targetOf(ImageRecord& image) {
    if (image.pixels.empty()) return {};
    return {image.pixels.data(), image.width, image.height, static_cast<int>(imageStride(image.width, 32)),
            image.scale};
}

// The pictures' twins and backBuffer at the host's ratio. Its size is the
// window's device size as Qt rounds it (to the nearest pixel), which is the
// background twin's.
void makeSurfaceAtHostRatio() {
    WindowPictures& pictures = windowPictures();
    const double ratio = platform().window->devicePixelRatio();
    scaleWindowPictures(pictures, ratio);
    // Read back from the pictures after scaling them, so the buffer carries the same scale as
    // their twins: pictureAtScale compares scales for exact equality, and a picture that matches
    // neither way is not drawn.
    const double scale = pictures.scale;
    const ImageRecord& background = pictures.background;
    Surface& s = surface();
    releaseImage(s.backBuffer);
    if (createImage32(devicePixel(background.width, scale), devicePixel(background.height, scale), s.backBuffer))
        s.backBuffer.scale = scale;
    // A new picture: the first paint draws all of it.
    s.damage.forget();
}

}  // namespace

void createBackBuffer() {
    makeSurfaceAtHostRatio();
    const ImageRecord& background = windowPictures().background;
    platform().window->resize(background.width, background.height);
}

void onDevicePixelRatioChanged() {
    const double wanted = windowScaleFor(platform().window->devicePixelRatio());
    // Buffer and pictures are checked separately: a difference in either makes both anew.
    if (wanted == surface().backBuffer.scale && wanted == windowPictures().scale) return;
    makeSurfaceAtHostRatio();
    windowModel().invalidateAll();
}

void onPaintMessage(const PowerSourceState& power) {
    WindowModel::Repaint repaint = windowModel().beginRepaint();
    Surface& s = surface();
    if (!globalState.windowShown.load(std::memory_order_relaxed)) {
        // What the screen shows of a hidden window is gone: showing it paints all of it.
        s.damage.forget();
        return;
    }
    // The repaint is already taken here, but without a buffer the paint is not counted and nothing
    // is presented.
    if (s.backBuffer.pixels.empty()) return;
    WindowSnapshot& controls = repaint.controls;

    const WindowRepaint painted = s.damage.repaint(controls, windowPictures(), power, s.batteryFrame,
                                                   *platform().canvas, s.backBuffer, repaint.whole);
    const PaintOutcome& outcome = painted.outcome;
    s.painted = true;
    ++s.paints;
    s.lastLook = outcome.powerSource;

    if (outcome.modeIconAt) {
        const int x = outcome.modeIconAt->x;
        const int y = outcome.modeIconAt->y - kModeIconRise;
        // Moving a control asks for no repaint: the picture already stands there.
        windowModel().update(&ControlTable::moveControl, kModeIconImage, x, y);
        // The snapshot was taken before the move above, so it gets the same position by hand; the
        // tooltip and accessibility calls below would otherwise work from the old place.
        if (ControlState* icon = controls.find(kModeIconImage)) {
            icon->rect.x = x;
            icon->rect.y = y;
        }
    }
    setPowerSourceTooltip(outcome.powerSource.sourceKey);
    syncWindowTooltipRects(controls);

    // One present of what changed; nothing changed, nothing presented.
    if (!painted.region.empty()) {
        std::vector<WindowRect> changed;
        changed.reserve(painted.region.size());
        for (const ControlRect& r : painted.region) changed.push_back({r.x, r.y, r.width, r.height});
        platform().window->present(targetOf(s.backBuffer), changed);
    }
    publishAccessibleControls(controls);
}

std::optional<PaintedPicture> lastPaintedPicture() {
    Surface& s = surface();
    if (!s.painted || s.backBuffer.pixels.empty()) return std::nullopt;
    PaintedPicture picture;
    picture.width = s.backBuffer.width;
    picture.height = s.backBuffer.height;
    picture.scale = s.backBuffer.scale;
    // Three bytes a pixel, with no padding between rows. Widening the width first keeps the
    // product out of int arithmetic.
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    const std::size_t stride = imageStride(picture.width, 32);
    std::uint8_t* out = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = s.backBuffer.pixels.data() + y * stride;
        for (int x = 0; x < picture.width; ++x, out += 3) {
            // The buffer holds blue, green, red and a fourth byte that is dropped here. For x = 2
            // the pixel starts at byte 8 and its red is byte 10.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
        }
    }
    return picture;
}

int batteryFrame() { return surface().batteryFrame; }
int paintCount() { return surface().paints; }
PowerSourceLook lastPowerSourceLook() { return surface().lastLook; }

}  // namespace nelvo
