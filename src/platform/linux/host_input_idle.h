#pragma once
#include <atomic>

#include "platform/ports/input_idle.h"

namespace nelvo {

class Clock;
class XssInputIdle;

// The session's keyboard and pointer idleness (the X screen-saver extension).
// Without it the last input counts as "now" on every call: the idle panel
// cut-off then never fires, where a panel cut that no key could bring back
// would be far worse. That is logged once.
class HostInputIdle : public InputIdle {
public:
    HostInputIdle(Clock& clock, XssInputIdle* session);
    uint32_t lastInputTick() override;

private:
    Clock& clock_;
    XssInputIdle* session_;
    std::atomic<bool> reported_{false};
};

}  // namespace nelvo
