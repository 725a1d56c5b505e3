// The event ring, the power-status-change protocol and a full queue with no
// monitor thread to drain it.
#include <gtest/gtest.h>

#include "monitor_fixture.h"

namespace nelvo {
namespace {

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetMonitorState();
        createPendingLock();
        createEventQueue();
    }
    void TearDown() override { test::resetMonitorState(); }
};

TEST_F(EventQueueTest, KeepsOrderAcrossTheWrapOfTheRing) {
    EventQueue& queue = *eventQueue();
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(queue.enqueue({2, i, -i}));
    for (int i = 0; i < 150; ++i) ASSERT_EQ(queue.take()->param1, i);
    EXPECT_EQ(queue.head(), 150);
    // 200 more: the tail passes slot 199 and goes on at slot 0.
    for (int i = 0; i < EventQueue::kCapacity; ++i) ASSERT_TRUE(queue.enqueue({2, 1000 + i, 7}));
    EXPECT_EQ(queue.count(), EventQueue::kCapacity);
    for (int i = 0; i < EventQueue::kCapacity; ++i) {
        auto event = queue.take();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, 2);
        EXPECT_EQ(event->param1, 1000 + i);
        EXPECT_EQ(event->param2, 7);
    }
    EXPECT_FALSE(queue.take());
    EXPECT_EQ(queue.head(), 150);
}

TEST_F(EventQueueTest, PowerStatusChangesAlternateWhileNothingTakesThem) {
    // With no monitor clearing the mark, every second change only clears it.
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {1, false}, {2, true}, {2, false}};
    for (const auto& [count, pending] : expected) {
        onPowerStatusChange();
        EXPECT_EQ(eventQueue()->count(), count);
        EXPECT_EQ(powerChangePending(), pending);
    }
    auto event = eventQueue()->take();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, kPowerStatusChangedEvent);
    EXPECT_EQ(event->param1, 0);
    EXPECT_EQ(event->param2, 0);

    onPowerStatusChange();
    EXPECT_TRUE(powerChangePending());
    clearPowerChangePending();  // the monitor's side, after its pause
    onPowerStatusChange();
    EXPECT_TRUE(powerChangePending());
    EXPECT_EQ(eventQueue()->count(), 3);
}

TEST_F(EventQueueTest, AFullQueueWithoutAMonitorDropsTheEventAtOnce) {
    ASSERT_EQ(globalState.monitorFinished.load(), 1);
    for (int i = 0; i < EventQueue::kCapacity; ++i) ASSERT_TRUE(enqueueEvent({2, i, 0}));
    EXPECT_FALSE(enqueueEvent({2, 999, 0}));
    EXPECT_EQ(eventQueue()->count(), EventQueue::kCapacity);
    EXPECT_EQ(eventQueue()->head(), 0);

    // The protocol marks nothing pending for a change it could not queue.
    onPowerStatusChange();
    EXPECT_FALSE(powerChangePending());
    EXPECT_EQ(eventQueue()->take()->param1, 0);
    onPowerStatusChange();
    EXPECT_TRUE(powerChangePending());
    EXPECT_EQ(eventQueue()->count(), EventQueue::kCapacity);
}

TEST_F(EventQueueTest, NothingIsQueuedBeforeCreationOrAfterDeletion) {
    deletePendingLockAndQueue();
    EXPECT_EQ(eventQueue(), nullptr);
    EXPECT_FALSE(enqueueEvent({2, 0, 0}));
    onPowerStatusChange();
    clearPowerChangePending();
    EXPECT_FALSE(powerChangePending());

    createPendingLock();
    createEventQueue();
    EXPECT_EQ(eventQueue()->count(), 0);
    EXPECT_EQ(eventQueue()->head(), 0);
    EXPECT_FALSE(powerChangePending());
}

}  // namespace
}  // namespace nelvo
