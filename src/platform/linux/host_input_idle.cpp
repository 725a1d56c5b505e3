#include "platform/linux/host_input_idle.h"

#include "base/write_log.h"
#include "platform/linux/xss_input_idle.h"
#include "platform/ports/clock.h"

namespace nelvo {

HostInputIdle::HostInputIdle(Clock& clock, XssInputIdle* session) : clock_(clock), session_(session) {}

uint32_t HostInputIdle::lastInputTick() {
    if (session_ && session_->available()) return session_->lastInputTick();
    if (!reported_.exchange(true)) {
        WriteLog(u"Host: keyboard idleness unsupported: no X screen-saver extension; the idle panel cut-off stays off");
    }
    return clock_.tickCount();
}

}  // namespace nelvo
