#include "devices/vid_engine_arming.h"

#include <atomic>

#include "base/relaxed.h"

namespace nelvo {

namespace {
std::atomic<bool> armed{false};
}  // namespace

void armVidEngine(bool on) { armed.store(on, kRelaxed); }

bool vidEngineArmed() { return armed.load(kRelaxed); }

}  // namespace nelvo
