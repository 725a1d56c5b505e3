#include "modes/mode_settings.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "base/wide_format.h"
#include "config/language_texts.h"
#include "config/settings_store.h"
#include "hardware/power_plugin.h"
#include "modes/mode_table.h"
#include "modes/modes_state.h"
#include "ui/brightness_hold_off.h"
#include "ui/control_table.h"
#include "ui/setting_rows.h"

namespace nelvo {

namespace {

// Label formats and texts live in 255-character buffers.
constexpr size_t kLabelChars = 255;

// Display off, sleep and hibernate.
constexpr std::array<TimeEntry, 17> kDisplayTimes{{
    {0, u"Never"},     {60, u"1min"},     {120, u"2mins"},   {180, u"3mins"},  {300, u"5mins"},
    {600, u"10mins"},  {900, u"15mins"},  {1200, u"20mins"}, {1500, u"25mins"}, {1800, u"30mins"},
    {2700, u"45mins"}, {3600, u"1hour"},  {7200, u"2hours"}, {10800, u"3hours"},
    {14400, u"4hours"}, {18000, u"5hours"}, {21600, u"6hours"},
}};

// Disk off.
constexpr std::array<TimeEntry, 14> kDiskTimes{{
    {0, u"Never"},     {180, u"3mins"},   {300, u"5mins"},   {600, u"10mins"}, {900, u"15mins"},
    {1200, u"20mins"}, {1500, u"25mins"}, {1800, u"30mins"}, {2700, u"45mins"}, {3600, u"1hour"},
    {7200, u"2hours"}, {10800, u"3hours"}, {14400, u"4hours"}, {18000, u"5hours"},
}};

// The last position of each timeout slider. Hibernate reaches the display
// steps' last entry; display off and sleep stop one short of it (6 hours is
// offered for hibernation only); disk off reaches its steps' last entry.
constexpr int kLastHibernatePosition = static_cast<int>(kDisplayTimes.size()) - 1;  // 16
constexpr int kLastDisplayOffPosition = kLastHibernatePosition - 1;                // 15
constexpr int kLastSleepPosition = kLastHibernatePosition - 1;                     // 15
constexpr int kLastDiskOffPosition = static_cast<int>(kDiskTimes.size()) - 1;      // 13
static_assert(kLastHibernatePosition + 1 ==
              static_cast<int>(std::tuple_size_v<decltype(ModesState::hibernateLookupTable)>));

// What showing a row leaves for the rows below it.
struct Showing {
    SettingsShownBy by;
    int32_t cpuLevels;
    // The sleep entry found, before the sleep slider's range clamps it.
    int sleepFound = 0;
};

struct Row;
// Shows the stored value in the setting's row of the window.
using ShowStep = void (*)(const Row&, ControlTable&, int32_t stored, Showing&);
// The row's part of a message from slider `control` (any slider).
using MoveStep = void (*)(const Row&, ControlTable&, int control);

struct Row {
    ModeSettingId id;
    // The slider's steps; empty when its position is the level itself.
    std::span<const TimeEntry> times;
    // A level's label: the language format of its one number.
    std::u16string_view levelFormat;
    // A timeout slider's range is 0..lastPosition (not used for levels).
    int lastPosition;
    ShowStep show;
    MoveStep move;
};

int sliderOf(const Row& row) { return settingRow(row.id).slider; }
int labelOf(const Row& row) { return settingRow(row.id).valueLabel; }

std::u16string timeLabel(const Row& row, int position) {
    return GetLanguageText(timeAt(row.times, position).labelKey);
}

// The hibernate position of a stored time: the entries above the sleep
// position are refreshed from the display steps, the ones at or below it keep
// what earlier showings left there, and the first equal entry wins.
int hibernatePosition(int sleepPosition, int32_t hibernation) {
    auto& lookup = modesState().hibernateLookupTable;
    for (int i = sleepPosition + 1; i <= kLastHibernatePosition; ++i)
        lookup[static_cast<size_t>(i)].store(kDisplayTimes[static_cast<size_t>(i)].seconds, std::memory_order_relaxed);
    for (int i = 0; i <= kLastHibernatePosition; ++i)
        if (lookup[static_cast<size_t>(i)].load(std::memory_order_relaxed) == hibernation) return i;
    return 0;
}

// ---- showing a mode's stored values

// The slider clamps an absent value (-1) to its minimum; the label shows the
// position it took.
void showLevel(const Row& row, ControlTable& t, int32_t stored, Showing&) {
    t.setSliderPos(sliderOf(row), stored);
    t.setText(labelOf(row), levelLabel(row.levelFormat, t.sliderPos(sliderOf(row))));
}

// The mode selection sets the range from the machine's levels; Dynamic
// Switching leaves it as it is, and its label names the stored level, not the
// position the slider took.
void showProcessorSpeed(const Row& row, ControlTable& t, int32_t stored, Showing& showing) {
    if (showing.by == SettingsShownBy::DynamicSwitching) {
        t.setSliderPos(sliderOf(row), stored);
        t.setText(labelOf(row), levelLabel(row.levelFormat, stored));
        return;
    }
    t.setSliderRange(sliderOf(row), 0, showing.cpuLevels);
    showLevel(row, t, stored, showing);
}

// The label names the entry found, even where the slider's range clamps its
// position (6 hours shows on a slider that ends at 5 hours).
int showTime(const Row& row, ControlTable& t, int32_t stored) {
    t.setSliderRange(sliderOf(row), 0, row.lastPosition);
    const int found = indexInTimes(row.times, stored);
    t.setSliderPos(sliderOf(row), found);
    t.setText(labelOf(row), timeLabel(row, found));
    return found;
}

void showTimeout(const Row& row, ControlTable& t, int32_t stored, Showing&) { showTime(row, t, stored); }

void showSleep(const Row& row, ControlTable& t, int32_t stored, Showing& showing) {
    showing.sleepFound = showTime(row, t, stored);
}

// The range runs from the sleep entry found to the last step. The mode
// selection then starts it at the sleep slider's own position, which its
// range may have clamped below the entry found.
void showHibernate(const Row& row, ControlTable& t, int32_t stored, Showing& showing) {
    const int slider = sliderOf(row);
    t.setSliderRange(slider, showing.sleepFound, kLastHibernatePosition);
    const int found = hibernatePosition(showing.sleepFound, stored);
    t.setText(labelOf(row), timeLabel(row, found));
    if (showing.by == SettingsShownBy::ModeSelection)
        t.setSliderRange(slider, t.sliderPos(settingRow(ModeSettingId::Sleep).slider), kLastHibernatePosition);
    t.setSliderPos(slider, found);
}

// ---- a slider message

void moveLevel(const Row& row, ControlTable& t, int control) {
    if (control != sliderOf(row)) return;
    t.setText(labelOf(row), levelLabel(row.levelFormat, t.sliderPos(control)));
}

void moveBrightness(const Row& row, ControlTable& t, int control) {
    if (control == sliderOf(row)) holdOffBrightnessMirror();
    moveLevel(row, t, control);
}

// The timeout ranges are set again on every slider message. A timeout
// slider's label reads its position after its range is set, so it always
// names an entry of its steps.
void moveTimeout(const Row& row, ControlTable& t, int control) {
    t.setSliderRange(sliderOf(row), 0, row.lastPosition);
    if (control == sliderOf(row)) t.setText(labelOf(row), timeLabel(row, t.sliderPos(control)));
}

// Hibernation must come after sleep: a hibernate position at or below the
// sleep position is pushed one step past it. Its range is left as it is.
void moveSleep(const Row& row, ControlTable& t, int control) {
    moveTimeout(row, t, control);
    if (control != sliderOf(row)) return;
    const int sleep = t.sliderPos(control);
    const SettingRow& hibernate = settingRow(ModeSettingId::Hibernate);
    const int h = t.sliderPos(hibernate.slider);
    if (h != 0 && h <= sleep) {
        t.setSliderPos(hibernate.slider, sleep + 1);
        t.setText(hibernate.valueLabel, timeLabel(row, sleep + 1));
    }
}

// The range starts at the sleep slider's position; there hibernation is off
// and the label says "Never".
void moveHibernate(const Row& row, ControlTable& t, int control) {
    if (control != sliderOf(row)) return;
    const int s = t.sliderPos(settingRow(ModeSettingId::Sleep).slider);
    t.setSliderRange(control, s, kLastHibernatePosition);
    const int h = t.sliderPos(control);
    t.setText(labelOf(row), h > s ? timeLabel(row, h) : timeLabel(row, 0));
}

// One row per setting, in ModeSettingId order.
constexpr std::array<Row, kModeSettingCount> kRows{{
    {ModeSettingId::Brightness, {}, u"brightnessLevel", -1, showLevel, moveBrightness},
    {ModeSettingId::DisplayOff, kDisplayTimes, {}, kLastDisplayOffPosition, showTimeout, moveTimeout},
    {ModeSettingId::DiskOff, kDiskTimes, {}, kLastDiskOffPosition, showTimeout, moveTimeout},
    {ModeSettingId::Sleep, kDisplayTimes, {}, kLastSleepPosition, showSleep, moveSleep},
    {ModeSettingId::Hibernate, kDisplayTimes, {}, kLastHibernatePosition, showHibernate, moveHibernate},
    {ModeSettingId::Cpu, {}, u"CPUspeed2", -1, showProcessorSpeed, moveLevel},
}};

constexpr bool rowsInIdOrder() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (static_cast<std::size_t>(kRows[i].id) != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder());

const Row& rowOf(ModeSettingId id) { return kRows[static_cast<std::size_t>(id)]; }

}  // namespace

ModeSettingValues readModeSettings(int mode) {
    ModeSettingValues values;
    if (mode < 0 || mode >= kModeCount) return values;
    const std::u16string name(modeTable[static_cast<size_t>(mode)].name);
    for (const ModeSettingName& setting : modeSettingNames) {
        const std::u16string value(setting.value);
        values[setting.id] = static_cast<int32_t>(ReadSetting(value.c_str(), name.c_str()));
    }
    return values;
}

std::span<const TimeEntry> settingTimes(ModeSettingId id) { return rowOf(id).times; }

int indexInTimes(std::span<const TimeEntry> times, int32_t seconds) {
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i].seconds == seconds) return static_cast<int>(i);
    }
    return 0;
}

const TimeEntry& timeAt(std::span<const TimeEntry> times, int position) {
    return times[static_cast<size_t>(std::clamp(position, 0, static_cast<int>(times.size()) - 1))];
}

std::u16string levelLabel(std::u16string_view formatKey, int value) {
    const FormatArg args[] = {FormatArg(value)};
    return formatWide(GetLanguageText(formatKey), args, kLabelChars);
}

void showModeSettingValues(ControlTable& t, const ModeSettingValues& stored, SettingsShownBy shownBy,
                           int32_t cpuLevels) {
    Showing showing{shownBy, cpuLevels};
    for (const SettingRow& window : settingRows) {
        const Row& row = rowOf(window.setting);
        row.show(row, t, stored[row.id], showing);
    }
}

void moveSettingRows(ControlTable& t, int control) {
    for (const SettingRow& window : settingRows) {
        const Row& row = rowOf(window.setting);
        row.move(row, t, control);
    }
}

ModeSettingValues valuesAtSliders(const ControlTable& t) {
    ModeSettingValues values;
    for (const Row& row : kRows) {
        const int position = t.sliderPos(sliderOf(row));
        values[row.id] = row.times.empty() ? position : timeAt(row.times, position).seconds;
    }
    return values;
}

PanelSeconds panelSecondsOf(const ModeSettingValues& v) {
    using enum ModeSettingId;
    return PanelSeconds{v[DiskOff], v[DisplayOff], v[Sleep], v[Hibernate]};
}

void applyTempSettings(int32_t mode, const ModeSettingValues& v) {
    using enum ModeSettingId;
    powerPlugin().ApplyTemp(mode, v[DiskOff], v[DisplayOff], v[Sleep], v[Hibernate], v[Brightness], v[Cpu]);
}

void dynamicSwitchSettings(int32_t mode, const ModeSettingValues& stored, const ModeSettingValues& v) {
    using enum ModeSettingId;
    powerPlugin().DynamicSwitch(mode, stored[Brightness], stored[Cpu], v[Brightness], v[DiskOff], v[DisplayOff],
                                v[Sleep], v[Hibernate]);
}

void pwrApplySettings(int32_t mode, const ModeSettingValues& v) {
    using enum ModeSettingId;
    powerPlugin().pwrApply(0, mode, v[DisplayOff], v[DiskOff], v[Sleep], v[Hibernate], v[Brightness], v[Cpu]);
}

}  // namespace nelvo
