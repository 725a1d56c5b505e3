#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

#include "platform/ports/clock.h"

namespace nelvo {

// A clock for tests: time moves only when the test calls advance(). Threads
// that sleep on it block until advance() brings their deadline, so a test can
// step a periodic thread cycle by cycle without real waiting. With instant
// sleeps a sleep moves time on by itself and returns at once, for code the
// test calls straight from its own thread.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t startTick = 0, LocalTime startTime = {12, 0, 0});

    uint32_t tickCount() override;
    // The time of day set by the test, moved on by advance().
    LocalTime localTime() override;
    void sleepMs(uint32_t ms) override;
    void sleepUntil(uint32_t deadline) override;

    // Moves time on by `ms` and wakes every sleeper whose deadline has come.
    void advance(uint32_t ms);
    void setLocalTime(LocalTime time);

    // Each sleep moves time on to its deadline, as advance() would, and
    // returns at once.
    void setInstantSleeps(bool instant);
    // The milliseconds slept (instant sleeps only).
    uint64_t slept();

    // How many threads sleep on this clock right now.
    size_t sleepers();
    // Blocks until at least `count` threads sleep on this clock; false when
    // that has not happened within `timeout` (real time).
    bool waitForSleepers(size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    // Sleeps until the unwrapped time reaches `deadline`.
    void sleepUntilUnwrapped(uint64_t deadline);

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t now_;             // milliseconds, not wrapped
    uint64_t localMsOfDay_;    // the time of day, in milliseconds
    // The deadlines of the threads asleep. advance() takes out the ones it
    // wakes at once, so a count taken right after advance() no longer
    // includes threads that are merely still waking up.
    std::multiset<uint64_t> deadlines_;
    bool instantSleeps_ = false;
    uint64_t slept_ = 0;
};

}  // namespace nelvo
