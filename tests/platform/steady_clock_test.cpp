/*
 * Checks a clock whose ticks run at a chosen multiple of real time. The tests measure the same
 * sleep twice, in the clock's own ticks and in real time from std::chrono, and compare both with
 * the rate. Lower bounds are tight because a sleep must not end early, while upper bounds leave
 * room for a busy machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/linux/steady_clock.h"

namespace nelvo {
namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// Drops the fraction, so 49.9 ms counts as 49.
long long realMsOf(Steady::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

// Bounds are generous: the machine may be busy; only the scaling is checked.
TEST(SteadyClock, RealTimeRateSleepsAboutAsLongAsAsked) {
    SteadyClock clock(1.0);
    uint32_t before = clock.tickCount();
    auto start = Steady::now();
    clock.sleepMs(50);
    long long real = realMsOf(Steady::now() - start);
    // Unsigned subtraction gives the right span even if the counter wraps between the two
    // readings.
    uint32_t ticks = clock.tickCount() - before;
    EXPECT_GE(real, 50);
    EXPECT_GE(ticks, 50u);
    EXPECT_LT(ticks, 5000u);
}

TEST(SteadyClock, AFastRateShortensRealSleepsAndSpeedsTheTicks) {
    SteadyClock clock(60.0);
    uint32_t before = clock.tickCount();
    auto start = Steady::now();
    clock.sleepMs(3000);  // 50 real milliseconds
    long long real = realMsOf(Steady::now() - start);
    uint32_t ticks = clock.tickCount() - before;
    EXPECT_GE(ticks, 3000u);
    EXPECT_GE(real, 49);
    EXPECT_LT(real, 2500);  // far below the three seconds of a clock at rate 1
}

TEST(SteadyClock, SleepUntilReachesTheDeadlineAndReturnsAtOnceWhenPast) {
    SteadyClock clock(10.0);
    uint32_t deadline = clock.tickCount() + 400;  // 40 real milliseconds
    clock.sleepUntil(deadline);
    // The signed difference survives a wrap: deadline 0xFFFFFFF0 and tick 0x10 give 32, not a huge
    // negative number.
    EXPECT_GE(static_cast<int32_t>(clock.tickCount() - deadline), 0);

    auto start = Steady::now();
    clock.sleepUntil(clock.tickCount() - 1000);
    // 0x70000000 is below half the 32-bit range, so the deadline still counts as past and not as
    // far ahead.
    clock.sleepUntil(clock.tickCount() - 0x70000000u);  // far past, compared across the wrap
    EXPECT_LT(realMsOf(Steady::now() - start), 1000);
}

TEST(SteadyClock, ABadRateIsTakenAsRealTime) {
    EXPECT_DOUBLE_EQ(SteadyClock(0).rate(), 1.0);
    EXPECT_DOUBLE_EQ(SteadyClock(-3).rate(), 1.0);
    EXPECT_DOUBLE_EQ(SteadyClock(2.5).rate(), 2.5);
}

TEST(SteadyClock, LocalTimeIsTheSystemTimeOfDay) {
    SteadyClock clock;
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    LocalTime t = clock.localTime();
    int expected = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    int got = t.hour * 3600 + t.minute * 60 + t.second;
    // Adding a day before the modulo handles midnight: expected 86399 and got 1 give 2 seconds.
    int diff = (got - expected + 86400) % 86400;
    EXPECT_LE(diff, 5);
}

}  // namespace
}  // namespace nelvo
