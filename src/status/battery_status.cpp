#include "status/battery_status.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "hardware/battery_query.h"
#include "monitor/periodic_tick.h"
#include "monitor/processor_load.h"
#include "platform/ports/platform.h"
#include "platform/ports/power_status_source.h"
#include "status/brightness_mirror.h"
#include "status/charging_estimate.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"
#include "status/status_state.h"

namespace nelvo {


namespace {

constexpr uint8_t kLineOffline = 0;
constexpr uint8_t kLineOnline = 1;

// The charging bit of the battery flags. 255 means the system cannot read the
// flags at all, so it does not say "charging" even though the bit is in it.
bool flagsSayCharging(uint8_t batteryFlag) {
    return batteryFlag != SystemPowerStatus::kUnknown && (batteryFlag & SystemPowerStatus::kChargingFlag) != 0;
}

// The label changes of one refresh, worked out first (language files and
// registers are read without the window model's lock) and then made under
// one lock, so the paint never sees half of them.
struct LabelChanges {
    std::vector<std::pair<int, std::u16string>> texts;
    std::vector<std::pair<int, bool>> shown;

    void text(int id, std::u16string t) { texts.emplace_back(id, std::move(t)); }
    void show(int id, bool on) { shown.emplace_back(id, on); }
};

std::u16string chargingCaption(const char16_t* stateKey) {
    return formatWideArgs(u"%s\\n %s", GetLanguageText(u"Charging Time:"), GetLanguageText(stateKey));
}

void onMains(const SystemPowerStatus& status, int32_t batteryCount, LabelChanges& out) {
    setMainsTimerMode(true);
    out.show(kBatteryTimeLabel, false);
    out.show(kBatteryLifeCaption, false);
    if (batteryCount <= 0) {
        globalState.noBattery.store(1, kRelaxed);
        out.show(kBatteryStatusCaption, false);
        out.show(kBatteryPercentLabel, false);
        out.show(kBatteryTimeCaption, false);
        return;
    }
    globalState.noBattery.store(0, kRelaxed);
    // The charge is worth knowing on mains power too, and it keeps the status
    // card from standing half empty.
    out.show(kBatteryStatusCaption, true);
    out.show(kBatteryPercentLabel, true);
    if (flagsSayCharging(status.batteryFlag)) {
        if (auto text = chargingTimeText()) out.text(kBatteryTimeCaption, std::move(*text));
        // Shown again after a time without a battery, which hid it.
        out.show(kBatteryTimeCaption, true);
    } else {
        out.text(kBatteryTimeCaption, chargingCaption(u"FullCharged"));
        out.show(kBatteryTimeCaption, true);
    }
}

void onBattery(const SystemPowerStatus& status, LabelChanges& out) {
    setMainsTimerMode(false);
    if (status.batteryLifeTime == SystemPowerStatus::kUnknownLifeTime) {
        statusState().lifeHours.store(0, kRelaxed);
        statusState().lifeMinutes.store(0, kRelaxed);
    } else {
        statusState().lifeMinutes.store(static_cast<int32_t>((status.batteryLifeTime / 60) % 60), kRelaxed);
        statusState().lifeHours.store(static_cast<int32_t>(status.batteryLifeTime / 3600), kRelaxed);
        // The figure says what it is: its caption shows with it.
        out.show(kBatteryTimeLabel, true);
        out.show(kBatteryLifeCaption, true);
    }
    out.text(kBatteryTimeLabel,
             formatWideArgs(GetLanguageText(u"HourMin"), statusState().lifeHours.load(kRelaxed), statusState().lifeMinutes.load(kRelaxed)));
    out.text(kBatteryTimeCaption, chargingCaption(u"No Charging"));
    // Shown again after a time without a battery on mains power, which hid it.
    out.show(kBatteryTimeCaption, true);
    out.show(kBatteryStatusCaption, true);
    out.show(kBatteryPercentLabel, true);
}

}  // namespace

void refreshStatus() {
    // A status that cannot be read stays "unknown" in every field.
    SystemPowerStatus status;
    if (!platform().powerStatus->read(status)) status = SystemPowerStatus{};
    BatteryRecord record;
    int32_t batteryCount = 0;
    queryBattery(record, batteryCount);

    LabelChanges changes;
    if (status.acLineStatus == kLineOnline) onMains(status, batteryCount, changes);
    else if (status.acLineStatus == kLineOffline) onBattery(status, changes);
    // Any other line status (255: unknown) leaves the regime and these labels.

    if (batteryCount <= 0) {
        globalState.noBattery.store(1, kRelaxed);
    } else {
        // A battery found again on battery power shows its figures again.
        globalState.noBattery.store(0, kRelaxed);
        changes.text(kBatteryPercentLabel, formatWideArgs(u"%d%%", status.batteryLifePercent));
        statusState().chargePercent.store(status.batteryLifePercent, kRelaxed);
        statusState().batteryCharging.store(flagsSayCharging(status.batteryFlag) ? 1 : 0, kRelaxed);
    }
    changes.text(kCpuLoadLabel, formatWideArgs(u"%d %%", averageProcessorLoad()));

    windowModel().update([&](ControlTable& table) {
        // The progress bar of the dialog is never used.
        table.showWindow(kBatteryProgressBar, false);
        for (auto& [id, text] : changes.texts) table.setText(id, std::move(text));
        for (auto [id, on] : changes.shown) table.setShown(id, on);
    });

    mirrorBrightnessKey();
    windowModel().invalidate();
}

int batteryChargePercent() { return statusState().chargePercent.load(kRelaxed); }

bool isBatteryCharging() { return statusState().batteryCharging.load(kRelaxed) != 0; }


}  // namespace nelvo
