#include "platform/linux/steady_clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <thread>

namespace nelvo {

SteadyClock::SteadyClock(double rate)
    : rate_(std::isfinite(rate) && rate > 0 ? rate : 1.0),
      start_(Steady::now()),
      baseTick_(static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(start_.time_since_epoch()).count())) {}

uint64_t SteadyClock::elapsedMs(Steady::time_point now) const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count();
    if (ns <= 0) return 0;
    return static_cast<uint64_t>(static_cast<long double>(ns) * rate_ / 1e6L);
}

SteadyClock::Steady::time_point SteadyClock::realTimeOf(uint64_t simulatedMs) const {
    // Round up so that waking at this moment always finds the tick reached.
    long double ns = std::ceil(static_cast<long double>(simulatedMs) * 1e6L / rate_);
    constexpr long double kMaxNs = 1e18L;  // some 31 years: far enough, and no overflow
    return start_ + std::chrono::nanoseconds(static_cast<int64_t>(std::min(ns, kMaxNs)));
}

uint32_t SteadyClock::tickCount() {
    return static_cast<uint32_t>(baseTick_ + elapsedMs(Steady::now()));
}

LocalTime SteadyClock::localTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    if (!::localtime_r(&now, &tm)) return {};
    return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SteadyClock::sleepMs(uint32_t ms) {
    if (ms == 0) return;
    uint64_t target = elapsedMs(Steady::now()) + ms;
    // sleep_until may return a little early on some systems; the loop only
    // repeats then, so this is one wait in practice, not a poll.
    while (elapsedMs(Steady::now()) < target) std::this_thread::sleep_until(realTimeOf(target));
}

void SteadyClock::sleepUntil(uint32_t deadline) {
    auto now = Steady::now();
    uint64_t elapsed = elapsedMs(now);
    int32_t remaining = static_cast<int32_t>(deadline - static_cast<uint32_t>(baseTick_ + elapsed));
    if (remaining <= 0) return;
    uint64_t target = elapsed + static_cast<uint64_t>(remaining);
    while (elapsedMs(Steady::now()) < target) std::this_thread::sleep_until(realTimeOf(target));
}

}  // namespace nelvo
