/*
 * Keeps the count in one relaxed atomic in uiState(), shared without a lock.
 */
#include "ui/brightness_hold_off.h"

#include <atomic>

#include "base/relaxed.h"
#include "ui/ui_state.h"

namespace nelvo {

void holdOffBrightnessMirror(int32_t passes) { uiState().brightnessHoldOff.store(passes, kRelaxed); }

int32_t brightnessHoldOffLeft() { return uiState().brightnessHoldOff.load(kRelaxed); }

void stepBrightnessHoldOff() {
    std::atomic<int32_t>& holdOff = uiState().brightnessHoldOff;
    int32_t count = holdOff.load(kRelaxed);
    // A failed exchange reloads count: if a restart to 8 slips in, the step retries from 8, not
    // from the stale value.
    while (count > 0 && !holdOff.compare_exchange_weak(count, count - 1, kRelaxed)) {
    }
}

}  // namespace nelvo
