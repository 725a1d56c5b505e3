#include "modes/mode_settings.h"

#include <atomic>

#include "base/wide_format.h"
#include "config/language_texts.h"
#include "config/settings_store.h"
#include "modes/mode_table.h"
#include "ui/control_ids.h"
#include "ui/control_table.h"
#include "modes/modes_state.h"

namespace nelvo {

namespace {

// Label formats and texts live in 255-character buffers.
constexpr size_t kLabelChars = 255;

int32_t readValue(const char16_t* name, const char16_t* mode) {
    return static_cast<int32_t>(ReadSetting(name, mode));
}

// The hibernate position of a stored time: the entries above the sleep
// position are refreshed from displayTimeTable, the ones at or below it keep
// what earlier showings left there, and the first equal entry wins.
int hibernatePosition(int sleepPosition, int32_t hibernation) {
    for (int i = sleepPosition + 1; i <= kLastHibernatePosition; ++i)
        modesState().hibernateLookupTable[static_cast<size_t>(i)].store(displayTimeTable[static_cast<size_t>(i)].seconds,
                                                           std::memory_order_relaxed);
    for (int i = 0; i <= kLastHibernatePosition; ++i)
        if (modesState().hibernateLookupTable[static_cast<size_t>(i)].load(std::memory_order_relaxed) == hibernation) return i;
    return 0;
}

}  // namespace

ModeSettings readModeSettings(int mode) {
    ModeSettings s;
    if (mode < 0 || mode >= kModeCount) return s;
    const std::u16string name(modeTable[static_cast<size_t>(mode)].name);
    for (const ModeSettingName& setting : modeSettingNames) {
        const std::u16string value(setting.value);
        s.*modeSettingFields[static_cast<std::size_t>(setting.id)] = readValue(value.c_str(), name.c_str());
    }
    return s;
}

std::u16string levelLabel(std::u16string_view formatKey, int value) {
    const FormatArg args[] = {FormatArg(value)};
    return formatWide(GetLanguageText(formatKey), args, kLabelChars);
}

std::u16string displayTimeLabel(int position) { return GetLanguageText(displayTimeAt(position).labelKey); }
std::u16string diskTimeLabel(int position) { return GetLanguageText(diskTimeAt(position).labelKey); }

int showTimeoutSettings(ControlTable& t, const ModeSettings& s) {
    // The label names the entry found, even where the slider's range clamps
    // its position (6 hours shows on a slider that ends at 5 hours).
    t.setSliderRange(kDisplayOffSlider, 0, kLastDisplayOffPosition);
    const int display = indexInDisplayTimeTable(s.videoOff);
    t.setSliderPos(kDisplayOffSlider, display);
    t.setText(kDisplayOffLabel, displayTimeLabel(display));

    t.setSliderRange(kDiskOffSlider, 0, kLastDiskOffPosition);
    const int disk = indexInDiskTimeTable(s.HDoff);
    t.setSliderPos(kDiskOffSlider, disk);
    t.setText(kDiskOffLabel, diskTimeLabel(disk));

    t.setSliderRange(kSleepSlider, 0, kLastSleepPosition);
    const int sleep = indexInDisplayTimeTable(s.sleeping);
    t.setText(kSleepLabel, displayTimeLabel(sleep));
    t.setSliderPos(kSleepSlider, sleep);
    t.setSliderRange(kHibernateSlider, sleep, kLastHibernatePosition);

    const int hibernate = hibernatePosition(sleep, s.hibernation);
    t.setText(kHibernateLabel, displayTimeLabel(hibernate));
    return hibernate;
}

}  // namespace nelvo
