// The monitor thread on a virtual clock: its 250 ms cadence, the pause after
// each power-status change, starting and stopping from other threads, the
// hand-over to window timer 1 and back, and a producer facing a full queue.
#include <gtest/gtest.h>

#include <thread>

#include "monitor/monitor_thread.h"
#include "monitor_fixture.h"
#include "monitor/monitor_state.h"

namespace nelvo {
namespace {

class MonitorThread : public test::MonitorFixtureBase {
protected:
    MonitorThread() : MonitorFixtureBase(100000, test::Sleeps::Stepped) {}

    void SetUp() override {
        MonitorFixtureBase::SetUp();
        // Every cycle leaves a trace: a repaint on three phases, a status pass on the fourth.
        hooks.shown = true;
        hooks.charging = true;
    }
    void TearDown() override {
        stopFromAnotherThread();
        MonitorFixtureBase::TearDown();
    }

    int cycles() const { return hooks.count("repaintNow") + hooks.count("refreshStatus"); }

    // Waits until the monitor sleeps, moves the clock on by `ms` and waits
    // until whoever woke sleeps again.
    void step(uint32_t ms) {
        ASSERT_TRUE(clock.waitForSleepers(1));
        clock.advance(ms);
        ASSERT_TRUE(clock.waitForSleepers(1));
    }

    // stopMonitor on a thread of its own, the clock moved on (once the request
    // is made, so no further cycle starts) until it returns.
    void stopFromAnotherThread() {
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            stopMonitor();
            done = true;
        });
        EXPECT_TRUE(test::eventually([] { return monitorState().stopRequested.load() == 1; }));
        while (!done) {
            clock.advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stopper.join();
    }
};

TEST_F(MonitorThread, RunsOneCycleAtEachQuarterSecondDeadline) {
    startMonitor();
    EXPECT_EQ(globalState.monitorFinished.load(), 0);
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(249);
    EXPECT_EQ(clock.sleepers(), 1u);
    EXPECT_EQ(cycles(), 0);
    clock.advance(1);
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_EQ(cycles(), 1);
    for (int i = 2; i <= 8; ++i) {
        step(250);
        EXPECT_EQ(cycles(), i);
    }
    EXPECT_EQ(hooks.count("refreshStatus"), 2) << "every fourth cycle is a full pass";
}

TEST_F(MonitorThread, ACycleThatRunsLateIsFollowedByTheNextAtOnce) {
    std::atomic<bool> slow{true};
    hooks.duringIdleStep = [&] {
        if (slow.exchange(false)) clock.advance(600);  // the first full pass takes 600 ms
    };
    installHooks();
    startMonitor();
    step(250);
    step(250);
    step(250);
    EXPECT_EQ(cycles(), 3);
    step(250);  // the slow full pass, then the next cycle without a wait
    EXPECT_EQ(cycles(), 5);
    // The next deadline is 250 ms after the start of the cycle that ran late.
    clock.advance(249);
    EXPECT_EQ(clock.sleepers(), 1u);
    EXPECT_EQ(cycles(), 5);
    clock.advance(1);
    ASSERT_TRUE(clock.waitForSleepers(1));
    EXPECT_EQ(cycles(), 6);
}

TEST_F(MonitorThread, ASecondPowerChangeDuringThePauseQueuesNothingAndAThirdQueuesAgain) {
    startMonitor();
    ASSERT_TRUE(clock.waitForSleepers(1));
    onPowerStatusChange();
    EXPECT_EQ(eventQueue()->count(), 1);
    EXPECT_TRUE(powerChangePending());

    step(250);  // the cycle takes the event and pauses before its tick
    EXPECT_EQ(eventQueue()->count(), 0);
    EXPECT_EQ(cycles(), 0);
    onPowerStatusChange();
    EXPECT_FALSE(powerChangePending());
    EXPECT_EQ(eventQueue()->count(), 0);

    clock.advance(999);
    EXPECT_EQ(cycles(), 0);
    clock.advance(1);
    ASSERT_TRUE(clock.waitForSleepers(1));
    // The paused cycle's tick, and the next cycle at once: it is 1000 ms late.
    EXPECT_EQ(cycles(), 2);

    onPowerStatusChange();
    EXPECT_EQ(eventQueue()->count(), 1);
    EXPECT_TRUE(powerChangePending());
    step(250);
    step(1000);
    EXPECT_FALSE(powerChangePending()) << "cleared by the monitor after the pause";
    EXPECT_EQ(cycles(), 4);
}

TEST_F(MonitorThread, TenQueuedChangesMakeTenPausedCyclesWithOneTickEach) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(enqueueEvent({kPowerStatusChangedEvent, 0, 0}));
    startMonitor();
    step(250);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(cycles(), i - 1);
        EXPECT_EQ(eventQueue()->count(), 10 - i);
        clock.advance(999);
        EXPECT_EQ(cycles(), i - 1) << "cycle " << i << " still pausing";
        clock.advance(1);
        ASSERT_TRUE(clock.waitForSleepers(1));
    }
    // The tenth pause ends with its tick and the late cycle after it; then the
    // quarter-second cadence again.
    EXPECT_EQ(cycles(), 11);
    step(250);
    EXPECT_EQ(cycles(), 12);
}

TEST_F(MonitorThread, StartsOnceAndAStopFromAnotherThreadWaitsForTheEnd) {
    startMonitor();
    startMonitor();  // already running: no second thread
    step(250);
    EXPECT_EQ(cycles(), 1);

    std::atomic<bool> done{false};
    std::thread stopper([&] {
        stopMonitor();
        done = true;
    });
    ASSERT_TRUE(test::eventually([] { return monitorState().stopRequested.load() == 1; }));
    clock.advance(250);  // the monitor wakes, sees the request and leaves without a tick
    ASSERT_TRUE(clock.waitForSleepers(1));  // the stopper's 100 ms after the thread's end
    EXPECT_EQ(globalState.monitorFinished.load(), 1);
    EXPECT_FALSE(done);
    clock.advance(kMonitorStopSettleMs);
    stopper.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(cycles(), 1);
}

TEST_F(MonitorThread, HandsOverToTheTimerOnMainsAndBackOnBattery) {
    hooks.mainsOnRefresh = 1;
    installHooks();
    startMonitor();
    step(250);
    step(250);
    step(250);
    step(250);  // the full pass finds mains power; the monitor waits its 100 ms
    EXPECT_EQ(hooks.count("refreshStatus"), 1);
    clock.advance(kMonitorStopSettleMs);
    ASSERT_TRUE(test::eventually([] { return globalState.monitorFinished.load() == 1; }));
    EXPECT_EQ(window.calls.lines(), std::vector<std::string>{"SetTimer 1 1000"});

    // Timer 1 notices battery power and starts a new thread.
    hooks.mainsOnRefresh = 0;
    power.set(0);
    clock.advance(1000);
    periodicTick(1);
    EXPECT_EQ(window.calls.lines(), (std::vector<std::string>{"SetTimer 1 1000", "KillTimer 1"}));
    EXPECT_FALSE(mainsTimerModeOn());
    EXPECT_EQ(monitorState().idleStart.load(), clock.tickCount());
    EXPECT_EQ(globalState.monitorFinished.load(), 0);
    EXPECT_EQ(monitorState().stopRequested.load(), 0);
    EXPECT_EQ(logCount("monitor start"), 1);
    step(250);
    EXPECT_EQ(cycles(), 5);
}

TEST_F(MonitorThread, AProducerFacingAFullQueueWaitsForTheRunningMonitor) {
    for (int i = 0; i < EventQueue::kCapacity; ++i) ASSERT_TRUE(enqueueEvent({2, i, 0}));
    startMonitor();
    ASSERT_TRUE(clock.waitForSleepers(1));
    std::atomic<int> result{-1};
    std::thread producer([&] { result = enqueueEvent({2, 999, 0}) ? 1 : 0; });
    clock.advance(250);  // the monitor takes the oldest event, which makes room
    producer.join();
    EXPECT_EQ(result.load(), 1);
    stopFromAnotherThread();
    EventQueue& queue = *eventQueue();
    ASSERT_EQ(queue.count(), EventQueue::kCapacity);
    std::vector<int32_t> order;
    while (auto event = queue.take()) order.push_back(event->param1);
    EXPECT_EQ(order.front(), 1);
    EXPECT_EQ(order.back(), 999);
}

TEST_F(MonitorThread, AProducerWaitingForRoomGivesUpWhenTheMonitorStops) {
    for (int i = 0; i < EventQueue::kCapacity; ++i) ASSERT_TRUE(enqueueEvent({2, i, 0}));
    startMonitor();
    ASSERT_TRUE(clock.waitForSleepers(1));
    std::atomic<int> result{-1};
    std::thread producer([&] { result = enqueueEvent({2, 999, 0}) ? 1 : 0; });
    stopFromAnotherThread();  // the monitor leaves before it takes anything
    producer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(eventQueue()->count(), EventQueue::kCapacity);
    EXPECT_EQ(eventQueue()->head(), 0);
}

}  // namespace
}  // namespace nelvo
