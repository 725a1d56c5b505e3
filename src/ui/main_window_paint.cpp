#include "ui/main_window_paint.h"

#include <array>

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

class Painter {
public:
    Painter(const WindowSnapshot& controls, const WindowPictures& pictures, Canvas& canvas, ImageRecord& target)
        : controls_(controls), pictures_(pictures), canvas_(canvas), target_(target) {}

    void modeButton(int id) {
        if (const ControlState* c = controls_.find(id); c && pictures_.graphButton(id))
            drawModeButton(*c, *pictures_.graphButton(id), canvas_, target_);
    }
    void windowButton(int id) {
        if (const ControlState* c = controls_.find(id); c && pictures_.graphButton(id))
            drawWindowButton(*c, *pictures_.graphButton(id), canvas_, target_);
    }
    void image(int id, int slot, int opacity = 128) {
        if (const ControlState* c = controls_.find(id); c && pictures_.imageStatic(id))
            drawImageStatic(*c, *pictures_.imageStatic(id), slot, target_, opacity);
    }
    void label(int id) {
        if (const ControlState* c = controls_.find(id)) drawLabel(*c, canvas_);
    }
    void rightAlignedLabel(int id) {
        if (const ControlState* c = controls_.find(id)) drawRightAlignedLabel(*c, canvas_);
    }
    void slider(int id) {
        if (const ControlState* c = controls_.find(id)) drawSlider(*c, pictures_.slider, target_);
    }
    void checkBox(int id) {
        if (const ControlState* c = controls_.find(id)) drawCheckBox(*c, pictures_.checkBox, canvas_, target_);
    }
    std::optional<PlaceholderSpot> checkBoxWithPlaceholder(int id) {
        const ControlState* c = controls_.find(id);
        if (!c) return std::nullopt;
        return drawCheckBoxWithPlaceholder(*c, pictures_.checkBox, canvas_, target_);
    }
    void systemButton(int id) {
        if (const ControlState* c = controls_.find(id)) drawSystemButton(*c, pictures_.systemButton, canvas_, target_);
    }
    // Image 0 of the mode picture at `spot`, raised above its line.
    void modeIconAt(const PlaceholderSpot& spot) {
        const ControlState* c = controls_.find(kModeIconImage);
        const ImageStaticPictures* p = pictures_.imageStatic(kModeIconImage);
        if (!c || !p || !c->shown) return;
        drawPicture(target_, p->images[0], spot.x, spot.y - kModeIconRise, 128);
    }

private:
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

PaintOutcome paintMainWindow(const WindowSnapshot& controls, const WindowPictures& pictures,
                             const PowerSourceState& power, int& batteryFrame, Canvas& canvas,
                             ImageRecord& backBuffer) {
    PaintOutcome outcome;
    Painter paint(controls, pictures, canvas, backBuffer);

    // Step 1: the background, copied as it is.
    copyPicture(backBuffer, {0, 0, pictures.background.width, pictures.background.height}, pictures.background);
    canvas.begin({backBuffer.pixels.empty() ? nullptr : backBuffer.pixels.data(), backBuffer.width,
                  backBuffer.height, static_cast<int>(imageStride(backBuffer.width, 32)), backBuffer.scale});

    // Steps 2-3: mode buttons, then help and close.
    for (int id = kModeButtonFirst; id <= kModeButtonLast; ++id) paint.modeButton(id);
    paint.windowButton(kManualButton);
    paint.windowButton(kCloseButton);

    // Steps 4-5: the power source, with the frame this paint shows; then the next frame.
    outcome.powerSource = powerSourceLook(power, batteryFrame);
    paint.image(kPowerSourceIcon, outcome.powerSource.base);
    if (outcome.powerSource.frame >= 0) paint.image(kPowerSourceIcon, outcome.powerSource.frame);
    batteryFrame = (((batteryFrame + 1) % kBatteryFrames) + kBatteryFrames) % kBatteryFrames;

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
    outcome.modeIconAt = paint.checkBoxWithPlaceholder(kAcDcSwitchCheckBox);
    if (outcome.modeIconAt) paint.modeIconAt(*outcome.modeIconAt);

    // Steps 13-14: device boxes; Apply, Cancel, Default.
    for (int id = kFirstDeviceCheckBox; id <= kLastDeviceCheckBox; ++id) paint.checkBox(id);
    paint.systemButton(kApplyButton);
    paint.systemButton(kCancelButton);
    paint.systemButton(kDefaultButton);

    // Last, over everything: the ring of the control with the keyboard focus,
    // around a check box's whole text.
    std::optional<ControlRect> ring;
    if (const ControlState* focus = controls.find(controls.focused()); focus && takesFocus(*focus)) {
        ring = focus->kind == ControlKind::CheckBox
                   ? checkBoxInkRect(*focus, pictures.checkBox, canvas, focus->id == kAcDcSwitchCheckBox)
                   : focus->rect;
    }
    canvas.end();
    if (ring) drawFocusRing(*ring, backBuffer);
    return outcome;
}

}  // namespace nelvo
