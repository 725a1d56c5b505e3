#include "devices/vid_engine_arming.h"

#include <atomic>

namespace nelvo {

namespace {
std::atomic<bool> armed{false};
}  // namespace

void armVidEngine(bool on) { armed.store(on, std::memory_order_relaxed); }

bool vidEngineArmed() { return armed.load(std::memory_order_relaxed); }

}  // namespace nelvo
