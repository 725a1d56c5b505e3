/*
 * Settles which setting rows are visible and moves the shown ones up into a single stack. The
 * flags of the first two rows are set here; those of the other four are just read, so they must be
 * final before the call. The controls then change within one model update, followed by a full
 * repaint.
 */
#include "ui/setting_rows_layout.h"

#include <array>

#include "base/global_state.h"
#include "hardware/vesk_io.h"
#include "platform/ports/controller_registers.h"
#include "ui/setting_rows.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

constexpr int kRowPitch = 35;

// Caption, icon, slider, value: the four columns of a row.
constexpr std::array<int, 4> columns(const SettingRow& row) {
    return {row.caption, row.icon, row.slider, row.valueLabel};
}
constexpr int kSliderColumn = 2;

}  // namespace

void layoutSettingRows() {
    GlobalState& g = globalState;
    if (g.SimpleSeries) {
        g.hideCpuRow = 1;
        g.hideBrightnessRow = 1;
    } else {
        // Two reads, one bit of each.
        const unsigned port = static_cast<unsigned>(g.KBPort);
        g.hideCpuRow = (ReadECRegister(port, 0) & kHideCpuRowBit) ? 1 : 0;
        g.hideBrightnessRow = (ReadECRegister(port, 0) & kHideBrightnessRowBit) ? 1 : 0;
    }

    windowModel().update([&](ControlTable& t) {
        std::array<int, 4> left{};
        std::array<int, 4> top{};
        for (int col = 0; col < 4; ++col) {
            // The first row's places are read before anything moves, and each column keeps its own
            // top because a row's controls need not line up.
            const ControlRect r = t.rect(columns(settingRows[0])[col]);
            left[col] = r.x;
            top[col] = r.y;
        }
        for (std::size_t i = 0; i < settingRows.size(); ++i) {
            const SettingRow& row = settingRows[i];
            const bool shown = g.*row.hidden == 0;
            const std::array<int, 4> controls = columns(row);
            for (int col = 0; col < 4; ++col) {
                const int id = controls[col];
                // The brightness row stays where the resource put it.
                if (shown && i > 0) t.moveControl(id, left[col], top[col]);
                t.setShown(id, shown);
            }
            t.showWindow(controls[kSliderColumn], shown);
            // Skipping the step below leaves the place free for the next shown row. With a first
            // top of 100 and the second row hidden, the third lands at 135.
            if (!shown) continue;
            for (int& y : top) y += kRowPitch;
        }
    });
    windowModel().invalidateAll();
}

}  // namespace nelvo
