#include "platform/sim/sim_load.h"

#include <algorithm>

#include "platform/ports/clock.h"

namespace nelvo {

namespace {
constexpr uint64_t kUnitsPerMs = 10000;  // 100 ns units in a millisecond
// Where the simulated counters start: as if the machine had been up for an
// hour, entirely idle, so neither time nor idle time is ever 0.
constexpr uint64_t kBootMs = 3600 * 1000;
}  // namespace

SimLoad::SimLoad(Clock& clock, int processors, int loadPercent)
    : clock_(clock),
      processors_(static_cast<uint32_t>(std::max(processors, 1))),
      load_(std::clamp(loadPercent, 0, 100)),
      lastTick_(clock.tickCount()),
      elapsedMs_(kBootMs),
      idleMsPercent_(kBootMs * processors_ * 100) {}

void SimLoad::catchUp() {
    uint32_t now = clock_.tickCount();
    uint64_t deltaMs = static_cast<uint32_t>(now - lastTick_);  // wraps harmlessly
    lastTick_ = now;
    elapsedMs_ += deltaMs;
    idleMsPercent_ += deltaMs * processors_ * static_cast<uint64_t>(100 - load_);
}

ProcessorQueryStatus SimLoad::queryTime(int64_t& time) {
    std::lock_guard lock(mutex_);
    catchUp();
    time = static_cast<int64_t>(elapsedMs_ * kUnitsPerMs);
    return ProcessorQueryStatus::Ok;
}

ProcessorQueryStatus SimLoad::queryIdleTime(int64_t& idleTime) {
    std::lock_guard lock(mutex_);
    catchUp();
    idleTime = static_cast<int64_t>(idleMsPercent_ * (kUnitsPerMs / 100));
    return ProcessorQueryStatus::Ok;
}

ProcessorQueryStatus SimLoad::queryProcessorCount(uint32_t& count) {
    count = processors_;
    return ProcessorQueryStatus::Ok;
}

void SimLoad::setLoad(int percent) {
    std::lock_guard lock(mutex_);
    catchUp();  // the time so far ran at the old load
    load_ = std::clamp(percent, 0, 100);
}

int SimLoad::load() {
    std::lock_guard lock(mutex_);
    return load_;
}

}  // namespace nelvo
