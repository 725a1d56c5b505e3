#include "ui/brightness_hold_off.h"

#include <atomic>

#include "base/relaxed.h"

namespace nelvo {

namespace {
std::atomic<int32_t> holdOff{0};
}  // namespace

void holdOffBrightnessMirror(int32_t passes) { holdOff.store(passes, kRelaxed); }

int32_t brightnessHoldOffLeft() { return holdOff.load(kRelaxed); }

void stepBrightnessHoldOff() {
    int32_t count = holdOff.load(kRelaxed);
    while (count > 0 && !holdOff.compare_exchange_weak(count, count - 1, kRelaxed)) {
    }
}

}  // namespace nelvo
