#include "status/brightness_mirror.h"

#include <string>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "hardware/power_plugin.h"
#include "hardware/vesk_io.h"
#include "platform/ports/controller_registers.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"

namespace nelvo {

void mirrorBrightnessKey() {
    if (brightnessHoldOffLeft() != 0) return;
    // Taken before the register is read: a key pressed while this runs sets
    // the flag again and is mirrored on the next pass instead of being lost.
    if (globalState.BrightnessChanged.exchange(0, kRelaxed) == 0) return;

    const uint32_t port = static_cast<uint32_t>(globalState.BrightnessPort);
    const int level = static_cast<int>(ReadECRegister(port, 0) & kBrightnessLevelBits);
    const std::u16string format = GetLanguageText(u"brightnessLevel");
    const int position = windowModel().update([&](ControlTable& table) {
        table.setSliderPos(kBrightnessSlider, level);
        const int pos = table.sliderPos(kBrightnessSlider);
        table.setText(kBrightnessLabel, formatWideArgs(format, pos));
        return pos;
    });
    powerPlugin().WriteBrightness(position);
}

void countDownBrightnessHoldOff() {
    stepBrightnessHoldOff();
}

}  // namespace nelvo
