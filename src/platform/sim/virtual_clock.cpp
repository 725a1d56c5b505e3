/*
 * Keeps a 64-bit millisecond count and a time of day under one mutex, and moves both together in
 * advance() or an instant sleep. The two sleep calls turn their argument into an unwrapped
 * deadline and end in sleepUntilUnwrapped(), which blocks until the count reaches it. One
 * condition variable serves both directions: it wakes sleepers when time moves, and
 * waitForSleepers() when a thread goes to sleep.
 */
#include "platform/sim/virtual_clock.h"

namespace nelvo {

namespace {
constexpr uint64_t kMsPerDay = 24ull * 60 * 60 * 1000;

// Wraps a time into one day: 25:00:00 gives 3600000 (01:00), and an hour of -1 gives 82800000
// (23:00), since % keeps the minus sign.
uint64_t msOfDay(LocalTime t) {
    int64_t seconds = (static_cast<int64_t>(t.hour) * 60 + t.minute) * 60 + t.second;
    int64_t ms = seconds * 1000 % static_cast<int64_t>(kMsPerDay);
    return static_cast<uint64_t>(ms < 0 ? ms + static_cast<int64_t>(kMsPerDay) : ms);
}
}  // namespace

VirtualClock::VirtualClock(uint32_t startTick, LocalTime startTime)
    : now_(startTick), localMsOfDay_(msOfDay(startTime)) {}

uint32_t VirtualClock::tickCount() {
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(now_);
}

LocalTime VirtualClock::localTime() {
    std::lock_guard lock(mutex_);
    uint64_t seconds = localMsOfDay_ / 1000;
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60)};
}

void VirtualClock::setLocalTime(LocalTime time) {
    std::lock_guard lock(mutex_);
    localMsOfDay_ = msOfDay(time);
}

void VirtualClock::sleepMs(uint32_t ms) {
    if (ms == 0) return;
    uint64_t deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = now_ + ms;
    }
    sleepUntilUnwrapped(deadline);
}

void VirtualClock::sleepUntil(uint32_t deadline) {
    uint64_t target;
    {
        std::lock_guard lock(mutex_);
        // The signed difference holds across the 32-bit wrap: at tick 0xFFFFFFF0 a deadline of
        // 0x10 is 32 ms ahead. One that is 2^31 ms or more ahead counts as past.
        int32_t remaining = static_cast<int32_t>(deadline - static_cast<uint32_t>(now_));
        if (remaining <= 0) return;
        target = now_ + static_cast<uint64_t>(remaining);
    }
    sleepUntilUnwrapped(target);
}

void VirtualClock::sleepUntilUnwrapped(uint64_t deadline) {
    std::unique_lock lock(mutex_);
    // Checked under this lock, as time may have moved since the caller let go of the mutex.
    if (now_ >= deadline) return;
    if (instantSleeps_) {
        uint64_t ms = deadline - now_;
        slept_ += ms;
        now_ = deadline;
        localMsOfDay_ = (localMsOfDay_ + ms) % kMsPerDay;
        return;
    }
    deadlines_.insert(deadline);
    changed_.notify_all();  // for waitForSleepers
    // The condition is needed because other sleepers' notifications arrive here too.
    changed_.wait(lock, [&] { return now_ >= deadline; });
}

void VirtualClock::advance(uint32_t ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
    localMsOfDay_ = (localMsOfDay_ + ms) % kMsPerDay;
    deadlines_.erase(deadlines_.begin(), deadlines_.upper_bound(now_));
    changed_.notify_all();
}

void VirtualClock::setInstantSleeps(bool instant) {
    std::lock_guard lock(mutex_);
    instantSleeps_ = instant;
}

uint64_t VirtualClock::slept() {
    std::lock_guard lock(mutex_);
    return slept_;
}

size_t VirtualClock::sleepers() {
    std::lock_guard lock(mutex_);
    return deadlines_.size();
}

bool VirtualClock::waitForSleepers(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return deadlines_.size() >= count; });
}

}  // namespace nelvo
