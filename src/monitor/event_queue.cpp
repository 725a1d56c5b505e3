#include "monitor/event_queue.h"

#include <chrono>
#include <memory>

#include "base/global_state.h"

namespace nelvo {

namespace {
// Both live from start-up to the shutdown sequence. The monitor thread is
// started after they exist and stopped before they go, so it never sees them
// change.
std::unique_ptr<EventQueue> queue;
std::unique_ptr<PendingLock> pending;

bool monitorRunning() {
    return globalState.monitorFinished.load(std::memory_order_relaxed) == 0;
}
}  // namespace

bool EventQueue::enqueue(const MonitorEvent& event) {
    std::unique_lock lock(mutex_);
    if (count_ == kCapacity) {
        // Only a running monitor thread makes room; with none, waiting would be forever.
        roomOrStop_.wait_for(lock, std::chrono::milliseconds(kFullQueueWaitMs),
                             [&] { return count_ < kCapacity || !monitorRunning(); });
        if (count_ == kCapacity) return false;
    }
    slots_[(head_ + count_) % kCapacity] = event;
    ++count_;
    return true;
}

std::optional<MonitorEvent> EventQueue::take() {
    std::optional<MonitorEvent> event;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) return std::nullopt;
        event = slots_[head_];
        --count_;
        head_ = (head_ + 1) % kCapacity;
    }
    roomOrStop_.notify_all();
    return event;
}

void EventQueue::wakeProducers() {
    // Taking the lock orders the wake-up after a producer's check of the
    // monitor's state, so the notification cannot fall between the two.
    { std::lock_guard lock(mutex_); }
    roomOrStop_.notify_all();
}

int32_t EventQueue::count() {
    std::lock_guard lock(mutex_);
    return count_;
}

int32_t EventQueue::head() {
    std::lock_guard lock(mutex_);
    return head_;
}

void createPendingLock() { pending = std::make_unique<PendingLock>(); }

void createEventQueue() { queue = std::make_unique<EventQueue>(); }

void deletePendingLockAndQueue() {
    pending.reset();
    queue.reset();
}

EventQueue* eventQueue() { return queue.get(); }

PendingLock* pendingLock() { return pending.get(); }

bool enqueueEvent(const MonitorEvent& event) {
    return queue ? queue->enqueue(event) : false;
}

void onPowerStatusChange() {
    if (!pending) return;
    std::lock_guard lock(pending->mutex);
    if (pending->powerChangePending) {
        // A second change before the first one's wait has passed: the queued
        // event already covers it.
        pending->powerChangePending = false;
        return;
    }
    // A dropped event (full queue) leaves nothing pending.
    pending->powerChangePending = enqueueEvent({kPowerStatusChangedEvent, 0, 0});
}

void clearPowerChangePending() {
    if (!pending) return;
    std::lock_guard lock(pending->mutex);
    pending->powerChangePending = false;
}

bool powerChangePending() {
    if (!pending) return false;
    std::lock_guard lock(pending->mutex);
    return pending->powerChangePending;
}

}  // namespace nelvo
