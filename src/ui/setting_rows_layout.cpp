#include "ui/setting_rows_layout.h"

#include <array>

#include "base/global_state.h"
#include "hardware/vesk_io.h"
#include "platform/ports/controller_registers.h"
#include "ui/window_model.h"

namespace nelvo {

namespace {

constexpr int kRowPitch = 35;

// Caption, icon, slider, value: the four columns of a row.
struct Row {
    std::array<int, 4> controls;
    int32_t GlobalState::*hidden;
};

constexpr std::array<Row, 6> kRows = {{
    {{1006, 1054, 1023, 1029}, &GlobalState::hideBrightnessRow},
    {{1007, 1055, 1024, 1030}, &GlobalState::hideCpuRow},
    {{1008, 1056, 1025, 1031}, &GlobalState::hideDisplayOffRow},
    {{1009, 1057, 1026, 1032}, &GlobalState::hideDiskOffRow},
    {{1010, 1058, 1027, 1033}, &GlobalState::hideSleepRow},
    {{1011, 1059, 1028, 1034}, &GlobalState::hideHibernateRow},
}};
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
            const ControlRect r = t.rect(kRows[0].controls[col]);
            left[col] = r.x;
            top[col] = r.y;
        }
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            const Row& row = kRows[i];
            const bool shown = g.*row.hidden == 0;
            for (int col = 0; col < 4; ++col) {
                const int id = row.controls[col];
                // The brightness row stays where the resource put it.
                if (shown && i > 0) t.moveControl(id, left[col], top[col]);
                t.setShown(id, shown);
            }
            t.showWindow(row.controls[kSliderColumn], shown);
            if (!shown) continue;
            for (int& y : top) y += kRowPitch;
        }
    });
    windowModel().invalidate();
}

}  // namespace nelvo
