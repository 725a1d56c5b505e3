/*
 * Turns the controller's charging current and remaining capacity into minutes, and those into the
 * label's text. chargingTimeText() reads the registers and calls chargingMinutes(), which divides
 * the missing capacity by an average of up to three currents for most of the charge and goes by
 * the latest current near full. The samples and the phase live in statusState() under
 * chargeEstimateMutex and carry over between calls, so a result depends on the calls before it.
 */
#include "status/charging_estimate.h"

#include <mutex>

#include "base/global_state.h"
#include "base/relaxed.h"
#include "base/wide_format.h"
#include "config/language_texts.h"
#include "hardware/battery_query.h"
#include "hardware/vesk_io.h"
#include "ui/control_ids.h"
#include "ui/window_model.h"
#include "status/status_state.h"

namespace nelvo {

namespace {

// Capacity held back from the estimate and minutes added for the slow end of
// the charge; a large battery gets twice both.
constexpr float kLargeBatteryCapacity = 2800.0f;
constexpr float kLargeReserve = 320.0f;
constexpr int32_t kLargeTail = 60;
constexpr float kSmallReserve = 160.0f;
constexpr int32_t kSmallTail = 30;

// The near-full phase: charge above 80 % with the current below 800.
constexpr float kNearFullPercent = 80.0f;
constexpr uint32_t kNearFullCurrentBelow = 800;
constexpr int32_t kTransitionEstimates = 5;
// Minutes per step of chargeStepTable.
constexpr double kMinutesPerStep = 3.6666667;

// Minutes to charge `missing` capacity at `current`, plus the tail.
int32_t minutesWithTail(float missing, uint32_t current, int32_t tail) {
    // With 1680 missing at a current of 1120 this is 90 minutes, and a tail of 60 makes 150. Once
    // the charge is inside the reserve, missing is negative and the tail alone is returned.
    int32_t m = static_cast<int32_t>(missing / static_cast<float>(current) * 60.0f);
    return m <= 0 ? tail : m + tail;
}

// The caller holds chargeEstimateMutex. The average covers the samples held so far: 1000 and 1200
// give 1100, 1400 makes it 1200, and a fourth reading pushes out the 1000. The count is at least 1
// by the time it divides.
void addSample(uint32_t c) {
    ChargeEstimateState& state = statusState().chargeEstimate;
    if (!state.samplesFull) {
        state.currentSamples[static_cast<size_t>(state.sampleCount)] = c;
        ++state.sampleCount;
        state.samplesFull = state.sampleCount == 3;
    } else {
        state.currentSamples[0] = state.currentSamples[1];
        state.currentSamples[1] = state.currentSamples[2];
        state.currentSamples[2] = c;
    }
    uint64_t sum = 0;
    for (int32_t i = 0; i < state.sampleCount; ++i) sum += state.currentSamples[static_cast<size_t>(i)];
    state.currentAverage = static_cast<uint32_t>(sum / static_cast<uint64_t>(state.sampleCount));
}

// A step includes its upper bound but not its lower one: 200 lies between 189 and 220, the fifth
// step, so 5 * 3.67 is cut to 18 minutes. Within the table, exactly 100 % gives 0, which the label
// shows as full.
int32_t stepMinutes(uint32_t c, float p) {
    for (size_t i = 0; i + 1 < chargeStepTable.size(); ++i) {
        if (chargeStepTable[i] < c && c <= chargeStepTable[i + 1])
            return p == 100.0f ? 0 : static_cast<int32_t>(static_cast<double>(i + 1) * kMinutesPerStep);
    }
    return static_cast<int32_t>(c);
}

}  // namespace

int32_t chargingMinutes(uint32_t c, uint32_t r, float F) {
    std::lock_guard lock(statusState().chargeEstimateMutex);
    ChargeEstimateState& state = statusState().chargeEstimate;
    const float p = static_cast<float>(r) * 100.0f / F;
    const bool large = F > kLargeBatteryCapacity;
    const float reserve = large ? kLargeReserve : kSmallReserve;
    const int32_t tail = large ? kLargeTail : kSmallTail;
    const float missing = F - static_cast<float>(r) - reserve;

    // Two marks keep the flag from flickering: a current from 800 to 900 leaves it as it was.
    if (!statusState().chargeWordHigh.load(kRelaxed)) {
        if (c > kChargeWordHighAbove) statusState().chargeWordHigh.store(1, kRelaxed);
    } else if (c < kChargeWordLowBelow) {
        statusState().chargeWordHigh.store(0, kRelaxed);
    }

    if (p > kNearFullPercent && c < kNearFullCurrentBelow) {
        // No average was used since the last transition, or since start-up, so the step table
        // applies at once. Otherwise five calls first estimate from the latest current before the
        // mark is cleared.
        if (!state.chargeAverageUsed) return stepMinutes(c, p);
        if (state.transitionCount < kTransitionEstimates) {
            ++state.transitionCount;
            return minutesWithTail(missing, c, tail);
        }
        state.transitionCount = 0;
        state.chargeAverageUsed = false;
        return static_cast<int32_t>(c);
    }

    state.chargeAverageUsed = true;
    addSample(c);
    return minutesWithTail(missing, state.currentAverage, tail);
}

std::optional<std::u16string> chargingTimeText() {
    const uint32_t c = ReadECRegister(kChargingCurrentRegister, 1);
    const std::u16string title = GetLanguageText(u"Charging Time:");
    const std::u16string hoursMinutes = GetLanguageText(u"chargeTimeM");
    const std::u16string full = GetLanguageText(u"chargeTimeFull");
    // Must come before chargingMinutes(), which divides by the current.
    if (c == 0) return std::nullopt;
    const uint32_t r = ReadECRegister(kRemainingCapacityRegister, 1);
    const int32_t m = chargingMinutes(c, r, globalState.fullChargeCapacity);
    if (m == 0) return formatWideArgs(full, title);
    return formatWideArgs(hoursMinutes, title, m / 60, m % 60);
}

void estimateChargingTime() {
    if (auto text = chargingTimeText()) windowModel().update(&ControlTable::setText, kBatteryTimeCaption, std::move(*text));
}

ChargeEstimateState chargeEstimateState() {
    std::lock_guard lock(statusState().chargeEstimateMutex);
    return statusState().chargeEstimate;
}

bool chargeWordAboveHighMark() { return statusState().chargeWordHigh.load(kRelaxed) != 0; }

}  // namespace nelvo
