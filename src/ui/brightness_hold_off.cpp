#include "ui/brightness_hold_off.h"

namespace nelvo {

std::atomic<int32_t> brightnessHoldOff{0};

}  // namespace nelvo
