#pragma once
#include <chrono>
#include <cstdint>

#include "platform/ports/clock.h"

namespace nelvo {

// The system's monotonic clock, optionally running faster or slower than real
// time (machine.ini clock_rate: 60 makes a real second a simulated minute).
// The tick count starts at the monotonic clock's own milliseconds and wraps at
// 2^32; sleeping is scaled by the same rate. The time of day is the real one.
class SteadyClock : public Clock {
public:
    // A rate that is not above 0 (or not finite) is taken as 1.
    explicit SteadyClock(double rate = 1.0);

    uint32_t tickCount() override;
    LocalTime localTime() override;
    void sleepMs(uint32_t ms) override;
    void sleepUntil(uint32_t deadline) override;

    double rate() const { return rate_; }

private:
    using Steady = std::chrono::steady_clock;

    // Simulated milliseconds since the start, not wrapped.
    uint64_t elapsedMs(Steady::time_point now) const;
    // The real moment at which `simulatedMs` simulated milliseconds have passed.
    Steady::time_point realTimeOf(uint64_t simulatedMs) const;

    double rate_;
    Steady::time_point start_;
    uint64_t baseTick_;
};

}  // namespace nelvo
