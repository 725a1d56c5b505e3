#pragma once
#include <cstdint>
#include <mutex>

#include "platform/ports/processor_times.h"

namespace nelvo {

class Clock;

// The simulated machine's processors: a load in percent, set by the `cpu`
// command, that every processor carries evenly from that moment on. Time is
// the clock's tick count, unwrapped, in 100 ns units; idle time accrues at
// processors x (100 - load) % of it. Thread-safe.
class SimLoad : public ProcessorTimes {
public:
    // `processors` below 1 is taken as 1.
    SimLoad(Clock& clock, int processors, int loadPercent = 0);

    ProcessorQueryStatus queryTime(int64_t& time) override;
    ProcessorQueryStatus queryIdleTime(int64_t& idleTime) override;
    ProcessorQueryStatus queryProcessorCount(uint32_t& count) override;

    // 0..100 (clamped); applies from now on.
    void setLoad(int percent);
    int load();

private:
    // Brings the accumulated time and idle time up to the clock's now (mutex held).
    void catchUp();

    Clock& clock_;
    const uint32_t processors_;
    std::mutex mutex_;
    int load_;
    uint32_t lastTick_;
    // Milliseconds since construction, unwrapped.
    uint64_t elapsedMs_ = 0;
    // Idle time in milliseconds times percent (one is 100 units of 100 ns),
    // so that no percentage is rounded away.
    uint64_t idleMsPercent_ = 0;
};

}  // namespace nelvo
