/*
 * Checks a simulated clock whose time stands still until a test moves it. Threads block in sleepMs
 * or sleepUntil, and advance releases those whose deadline it reaches. The tests call
 * waitForSleepers before advancing, so that the other threads are known to be asleep first. Ticks
 * are 32-bit milliseconds that wrap, and a time of day moves along with them. In instant mode a
 * sleep moves the time itself instead of blocking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sim/virtual_clock.h"

namespace nelvo {
namespace {

TEST(VirtualClock, TimeMovesOnlyWhenAdvanced) {
    VirtualClock clock(500);
    EXPECT_EQ(clock.tickCount(), 500u);
    // These three sleeps run on the only thread that could advance the clock, so the test would
    // hang if one of them blocked.
    clock.sleepMs(0);  // nothing to wait for
    clock.sleepUntil(400);  // already past
    clock.sleepUntil(500);
    clock.advance(250);
    EXPECT_EQ(clock.tickCount(), 750u);
}

TEST(VirtualClock, TickCountWrapsAndDeadlinesCompareAcrossTheWrap) {
    VirtualClock clock(0xFFFFFF00u);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.sleepUntil(0x40);  // 0x140 ms ahead, beyond the wrap
        woke = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    // 0xFFFFFF00 + 0x100 wraps to 0, which leaves 0x40 ms to go.
    clock.advance(0x100);
    EXPECT_EQ(clock.tickCount(), 0u);
    ASSERT_TRUE(clock.waitForSleepers(1));  // still asleep
    EXPECT_FALSE(woke);
    clock.advance(0x40);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(VirtualClock, SleepersWakeInDeadlineOrderAsTimeAdvances) {
    VirtualClock clock(1000);
    std::mutex mutex;
    std::vector<int> order;
    auto sleeper = [&](int id, uint32_t ms) {
        // id and ms are captured by value because they end with this call while the thread runs
        // on.
        return std::thread([&, id, ms] {
            clock.sleepMs(ms);
            EXPECT_GE(clock.tickCount(), 1000u + ms);
            std::lock_guard lock(mutex);
            order.push_back(id);
        });
    };
    std::thread a = sleeper(1, 100), b = sleeper(2, 250), c = sleeper(3, 1000);
    // sleepMs counts from the moment it is called, so a thread that fell asleep after the advance
    // would get a later deadline.
    ASSERT_TRUE(clock.waitForSleepers(3));

    clock.advance(99);
    EXPECT_EQ(clock.sleepers(), 3u);
    clock.advance(1);  // reaches the first deadline exactly
    EXPECT_EQ(clock.sleepers(), 2u);  // counted out at once, before it even runs
    // Joining before the next advance fixes the order in which the ids are pushed.
    a.join();
    clock.advance(200);
    b.join();
    EXPECT_EQ(clock.sleepers(), 1u);
    clock.advance(10000);  // one big step wakes the rest
    c.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualClock, APeriodicThreadCanBeSteppedCycleByCycle) {
    VirtualClock clock(0);
    std::atomic<int> cycles{0};
    std::atomic<bool> stop{false};
    std::thread periodic([&] {
        uint32_t deadline = clock.tickCount();
        while (!stop) {
            // Added to the last deadline, not to the current time, so the period does not drift.
            deadline += 250;
            clock.sleepUntil(deadline);
            ++cycles;
        }
    });
    for (int i = 1; i <= 5; ++i) {
        // Once the thread sleeps again, its last increment is done and the exact count below
        // holds.
        ASSERT_TRUE(clock.waitForSleepers(1));
        EXPECT_EQ(cycles, i - 1);
        clock.advance(250);
    }
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_EQ(cycles, 5);
    // Set before the advance: the other way round, the thread could go back to sleep and join
    // would never return.
    stop = true;
    clock.advance(250);
    periodic.join();
}

TEST(VirtualClock, WaitForSleepersTimesOutWhenNobodySleeps) {
    VirtualClock clock;
    EXPECT_FALSE(clock.waitForSleepers(1, std::chrono::milliseconds(20)));
    EXPECT_TRUE(clock.waitForSleepers(0, std::chrono::milliseconds(0)));
}

TEST(VirtualClock, LocalTimeIsSettableAndMovesWithTheClock) {
    VirtualClock clock(0, {23, 59, 58});
    LocalTime t = clock.localTime();
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 58);
    clock.advance(3500);  // past midnight
    t = clock.localTime();
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    // 23:59:58 plus 3.5 s is 00:00:01.5, and the half second is dropped.
    EXPECT_EQ(t.second, 1);
    clock.setLocalTime({8, 30, 15});
    t = clock.localTime();
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 15);
}

// For code called straight from the test thread: a sleep is an advance by
// its length, and returns at once.
TEST(VirtualClock, InstantSleepsMoveTimeOnByThemselves) {
    VirtualClock clock(0xFFFFFF00u, {23, 59, 59});
    clock.setInstantSleeps(true);
    clock.sleepMs(0x80);
    EXPECT_EQ(clock.tickCount(), 0xFFFFFF80u);
    clock.sleepUntil(0x40);  // across the wrap
    EXPECT_EQ(clock.tickCount(), 0x40u);
    clock.sleepUntil(0x10);  // already past: no time passes
    EXPECT_EQ(clock.tickCount(), 0x40u);
    EXPECT_EQ(clock.sleepers(), 0u);
    clock.sleepMs(700);  // 1020 ms in all: past midnight
    EXPECT_EQ(clock.localTime().hour, 0) << "the time of day moves with the sleeps";
    // 0x80 + 0xC0 + 700 = 128 + 192 + 700; the sleep to a past deadline adds nothing.
    EXPECT_EQ(clock.slept(), 1020u);

    clock.setInstantSleeps(false);
    // Sleeps block again from here on, so this one needs a thread of its own.
    std::thread sleeper([&] { clock.sleepMs(10); });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(10);
    sleeper.join();
    EXPECT_EQ(clock.slept(), 1020u) << "only instant sleeps are counted";
}

}  // namespace
}  // namespace nelvo
