#include "ui/main_window_paint.h"

#include <array>
#include <span>

#include "ui/control_ids.h"
#include "ui/focus_ring_drawing.h"
#include "ui/graph_button_drawing.h"
#include "ui/image_static_drawing.h"
#include "ui/label_drawing.h"
#include "ui/slider_drawing.h"
#include "ui/scaled_drawing.h"
#include "ui/system_button_drawing.h"
#include "ui/window_keyboard.h"
#include "ui/setting_rows.h"

namespace nelvo {

namespace {

enum PowerSourceSlot {
    kAcMode = 0,
    kPureDc = 1,
    kCharging = 2,
    kNonBattery = 3,
    // On battery, below the full picture: two bars, one warning bar (the
    // topping-up colour), one low bar (the fast-charge colour).
    kPureDcTwoBars = 10,
    kPureDcWarning = 11,
    kPureDcLow = 12,
};

// On battery, the picture by charge band: full (unknown counts as full),
// two thirds, the warning level and the low level.
int onBatteryPicture(int chargePercent) {
    if (chargePercent < 0 || chargePercent > 100 || chargePercent > 66) return kPureDc;
    if (chargePercent > 33) return kPureDcTwoBars;
    if (chargePercent > 10) return kPureDcWarning;
    return kPureDcLow;
}

constexpr std::array<int, kBatteryFrames> kFastChargeFrames = {2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6, 2, 4, 5, 6};
constexpr std::array<int, kBatteryFrames> kTopUpFrames = {2, 2, 2, 2, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9};

// Step 9: captions and value texts, row by row.
constexpr int kRowLabels[] = {1006, 1029, 1007, 1030, 1008, 1031, 1009, 1032, 1010, 1033, 1011, 1034};

bool intersects(const ControlRect& a, const ControlRect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

// Draws the controls in the window's paint order. With a clip, only the
// controls whose drawing reaches into it (by their extents) are drawn, each
// clipped to it by the target and the canvas.
class Painter {
public:
    Painter(const WindowSnapshot& controls, const WindowPictures& pictures, Canvas& canvas, ImageRecord& target)
        : controls_(controls), pictures_(pictures), canvas_(canvas), target_(target) {}

    void clipTo(const ControlRect& clip, std::span<const ControlRect> extents) {
        clip_ = clip;
        extents_ = extents;
    }

    void modeButton(int id) {
        if (const ControlState* c = find(id); c && pictures_.graphButton(id))
            drawModeButton(*c, *pictures_.graphButton(id), canvas_, target_);
    }
    void windowButton(int id) {
        if (const ControlState* c = find(id); c && pictures_.graphButton(id))
            drawWindowButton(*c, *pictures_.graphButton(id), canvas_, target_);
    }
    void image(int id, int slot, int opacity = 128) {
        if (const ControlState* c = find(id); c && pictures_.imageStatic(id))
            drawImageStatic(*c, *pictures_.imageStatic(id), slot, target_, opacity);
    }
    void label(int id) {
        if (const ControlState* c = find(id)) drawLabel(*c, canvas_);
    }
    void rightAlignedLabel(int id) {
        if (const ControlState* c = find(id)) drawRightAlignedLabel(*c, canvas_);
    }
    void slider(int id) {
        if (const ControlState* c = find(id)) drawSlider(*c, pictures_.slider, target_);
    }
    void checkBox(int id) {
        if (const ControlState* c = find(id)) drawCheckBox(*c, pictures_.checkBox, canvas_, target_);
    }
    std::optional<PlaceholderSpot> checkBoxWithPlaceholder(int id) {
        const ControlState* c = find(id);
        if (!c) return std::nullopt;
        return drawCheckBoxWithPlaceholder(*c, pictures_.checkBox, canvas_, target_);
    }
    void systemButton(int id) {
        if (const ControlState* c = find(id)) drawSystemButton(*c, pictures_.systemButton, canvas_, target_);
    }
    // Image 0 of the mode picture at `spot`, raised above its line.
    void modeIconAt(const PlaceholderSpot& spot) {
        const ControlState* c = controls_.find(kModeIconImage);
        const ImageStaticPictures* p = pictures_.imageStatic(kModeIconImage);
        if (!c || !p || !c->shown) return;
        drawPicture(target_, p->images[0], spot.x, spot.y - kModeIconRise, 128);
    }

private:
    // The control, unless a clip leaves nothing of its drawing.
    const ControlState* find(int id) const {
        const ControlState* c = controls_.find(id);
        if (!c || !clip_) return c;
        const auto index = static_cast<std::size_t>(c - controls_.controls().data());
        return index < extents_.size() && intersects(extents_[index], *clip_) ? c : nullptr;
    }

    std::optional<ControlRect> clip_;
    std::span<const ControlRect> extents_;
    const WindowSnapshot& controls_;
    const WindowPictures& pictures_;
    Canvas& canvas_;
    ImageRecord& target_;
};

}  // namespace

PowerSourceLook powerSourceLook(const PowerSourceState& state, int batteryFrame) {
    if (state.noBattery) return {kNonBattery, -1, u"AC"};
    if (!state.mainsTimerMode) return {onBatteryPicture(state.chargePercent), -1, u"Battery"};
    if (!state.batteryCharging) return {kAcMode, -1, u"AC"};
    const int frame = ((batteryFrame % kBatteryFrames) + kBatteryFrames) % kBatteryFrames;
    return {kCharging, state.chargeWordHigh ? kFastChargeFrames[frame] : kTopUpFrames[frame], u"AC"};
}

namespace {

// Steps 2 to 14 of a paint, and the focus ring; the caller has copied the
// background and begun the canvas. Fills in the mode picture's spot.
void paintControls(Painter& paint, const WindowSnapshot& controls, const WindowPictures& pictures,
                   const PowerSourceState& power, const PowerSourceLook& look, Canvas& canvas,
                   ImageRecord& backBuffer, PaintOutcome& outcome) {
    // Steps 2-3: mode buttons, then help and close.
    for (int id = kModeButtonFirst; id <= kModeButtonLast; ++id) paint.modeButton(id);
    paint.windowButton(kManualButton);
    paint.windowButton(kCloseButton);

    // Steps 4-5: the power source, with the frame this paint shows.
    paint.image(kPowerSourceIcon, look.base);
    if (look.frame >= 0) paint.image(kPowerSourceIcon, look.frame);

    // Step 6: row icons.
    for (const SettingRow& row : settingRows) paint.image(row.icon, 0);

    // Steps 7-9: battery figures (only with a battery; the time left with its
    // own caption), load, rows.
    if (!power.noBattery) {
        paint.label(kBatteryLifeCaption);
        paint.label(kBatteryTimeLabel);
        paint.label(kBatteryPercentLabel);
        paint.label(kBatteryTimeCaption);
    }
    paint.label(kCpuLoadCaption);
    paint.label(kCpuLoadLabel);
    paint.label(kBatteryStatusCaption);
    for (int id : kRowLabels) paint.label(id);

    // Steps 10-11: sliders, the version.
    for (int id = kFirstSettingSlider; id <= kLastSettingSlider; ++id) paint.slider(id);
    paint.rightAlignedLabel(kVersionLabel);

    // Step 12: the mains/battery switch with the mode picture in its text.
    if (std::optional<PlaceholderSpot> spot = paint.checkBoxWithPlaceholder(kAcDcSwitchCheckBox)) {
        outcome.modeIconAt = spot;
        paint.modeIconAt(*spot);
    }

    // Steps 13-14: device boxes; Apply, Cancel, Default.
    for (int id = kFirstDeviceCheckBox; id <= kLastDeviceCheckBox; ++id) paint.checkBox(id);
    paint.systemButton(kApplyButton);
    paint.systemButton(kCancelButton);
    paint.systemButton(kDefaultButton);

    // Last, over everything: the ring of the control with the keyboard focus.
    const std::optional<ControlRect> ring = focusRingRect(controls, pictures, canvas);
    canvas.end();
    if (ring) drawFocusRing(*ring, backBuffer);
}

void beginCanvas(Canvas& canvas, ImageRecord& backBuffer) {
    canvas.begin({backBuffer.pixels.empty() ? nullptr : backBuffer.pixels.data(), backBuffer.width,
                  backBuffer.height, static_cast<int>(imageStride(backBuffer.width, 32)), backBuffer.scale});
}

int nextFrame(int batteryFrame) { return (((batteryFrame + 1) % kBatteryFrames) + kBatteryFrames) % kBatteryFrames; }

}  // namespace

std::optional<ControlRect> focusRingRect(const WindowSnapshot& controls, const WindowPictures& pictures,
                                         Canvas& canvas) {
    const ControlState* focus = controls.find(controls.focused());
    if (!focus || !takesFocus(*focus)) return std::nullopt;
    // Around a check box's whole text.
    return focus->kind == ControlKind::CheckBox
               ? checkBoxInkRect(*focus, pictures.checkBox, canvas, focus->id == kAcDcSwitchCheckBox)
               : focus->rect;
}

PaintOutcome paintMainWindow(const WindowSnapshot& controls, const WindowPictures& pictures,
                             const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                             ImageRecord& backBuffer) {
    PaintOutcome outcome;
    Painter paint(controls, pictures, canvas, backBuffer);

    // Step 1: the background, copied as it is.
    copyPicture(backBuffer, {0, 0, pictures.background.width, pictures.background.height}, pictures.background);
    beginCanvas(canvas, backBuffer);
    outcome.powerSource = powerSourceLook(power, batteryFrame);
    batteryFrame = nextFrame(batteryFrame);
    paintControls(paint, controls, pictures, power, outcome.powerSource, canvas, backBuffer, outcome);
    return outcome;
}

PaintOutcome paintMainWindowPart(const WindowSnapshot& controls, const WindowPictures& pictures,
                                 const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                                 ImageRecord& backBuffer, std::span<const ControlRect> region,
                                 std::span<const ControlRect> extents) {
    PaintOutcome outcome;
    outcome.powerSource = powerSourceLook(power, batteryFrame);
    batteryFrame = nextFrame(batteryFrame);
    for (const ControlRect& part : region) {
        if (part.width <= 0 || part.height <= 0) continue;
        Painter paint(controls, pictures, canvas, backBuffer);
        paint.clipTo(part, extents);
        // The part is in the window's pixels; the clip in the picture's.
        const ControlRect device = deviceRect(part, backBuffer.scale);
        backBuffer.clip = PixelBounds{device.x, device.y, device.x + device.width, device.y + device.height};
        copyPicture(backBuffer, {0, 0, pictures.background.width, pictures.background.height}, pictures.background);
        beginCanvas(canvas, backBuffer);
        canvas.setClip({part.x, part.y, part.x + part.width, part.y + part.height});
        paintControls(paint, controls, pictures, power, outcome.powerSource, canvas, backBuffer, outcome);
        backBuffer.clip.reset();
    }
    return outcome;
}

}  // namespace nelvo
