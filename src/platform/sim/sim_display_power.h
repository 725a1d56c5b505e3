#pragma once
#include "platform/ports/call_history.h"
#include "platform/ports/display_power.h"

namespace nelvo {

// The simulated display: records every request, oldest first, as
// "SetThreadExecutionState 2" (ES_DISPLAY_REQUIRED) and "MonitorPower -1"
// (on) or "MonitorPower 2" (off).
class SimDisplayPower : public DisplayPower {
public:
    void keepDisplayOn() override;
    void monitorPower(bool on) override;

    CallHistory& calls() { return calls_; }

private:
    CallHistory calls_;
};

}  // namespace nelvo
