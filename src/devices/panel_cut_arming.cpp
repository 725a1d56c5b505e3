#include "devices/panel_cut_arming.h"

namespace nelvo {

std::atomic<int32_t> defaultCutEnabled{0};
std::atomic<int32_t> longBatteryEnabled{0};
std::atomic<int32_t> deferDefault{0};
std::atomic<int32_t> deferLongB{0};

void setPanelCutStepHook(std::function<void(int)>) {}
void callPanelCutStep(int) {}
void resetPanelCutArming() {}

}  // namespace nelvo
