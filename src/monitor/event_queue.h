#pragma once
// The queue of monitor events and the power-change lock.
//
// The power-event handler queues an event of kind 2 when the power status
// changes; the monitor thread takes at most one event per cycle and pauses
// 1000 ms after each kind-2 event. Lock order: PendingLock before the queue's
// own lock; the monitor thread never holds both.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace nelvo {

// The only kind of event that is produced: the power status changed.
inline constexpr int32_t kPowerStatusChangedEvent = 2;

struct MonitorEvent {
    int32_t kind = 0;
    int32_t param1 = 0;  // 0 for kind 2; carried and not used
    int32_t param2 = 0;  // 0 for kind 2; carried and not used
};

// 200 events in a ring, guarded by the queue's own lock.
class EventQueue {
public:
    static constexpr int32_t kCapacity = 200;
    // How long a producer waits for room in a full queue while the monitor
    // thread runs (real time). One cycle plus one kind-2 pause fits well inside.
    static constexpr int32_t kFullQueueWaitMs = 1500;

    // Writes the event into slot (head + count) mod 200. When the queue is full
    // it waits for the monitor thread to take an event, but only while a monitor
    // thread runs and at most kFullQueueWaitMs; otherwise the event is dropped
    // (a full queue already holds 200 "the power status changed" events, so
    // nothing is lost). False when dropped.
    bool enqueue(const MonitorEvent& event);
    // The oldest event, removed; nullopt when the queue is empty.
    std::optional<MonitorEvent> take();
    // Wakes producers waiting for room, so they see that the monitor ended.
    void wakeProducers();

    int32_t count();
    int32_t head();

private:
    std::mutex mutex_;
    std::condition_variable roomOrStop_;
    std::array<MonitorEvent, kCapacity> slots_{};
    int32_t count_ = 0;
    int32_t head_ = 0;
};

// `powerChangePending` under a lock of its own: a power-status change has
// been queued and its 1000 ms wait has not yet passed.
struct PendingLock {
    std::mutex mutex;
    bool powerChangePending = false;
};

// Creates PendingLock.
void createPendingLock();
// Creates the 200-slot EventQueue with its lock (count 0, head 0).
void createEventQueue();
// Deletes PendingLock and EventQueue at shutdown, after the monitor has stopped.
void deletePendingLockAndQueue();

// The live queue and lock; null before they are created and after deletion.
EventQueue* eventQueue();
PendingLock* pendingLock();

// Queues an event; false when there is no queue or the event was dropped.
bool enqueueEvent(const MonitorEvent& event);

// The power-status-change protocol of the power-event handler: under
// PendingLock, a pending change is cleared and nothing is queued; otherwise a
// kind-2 event is queued and the change marked pending.
void onPowerStatusChange();

// The monitor thread's side, after the 1000 ms wait of a kind-2 event: clears
// the pending mark under PendingLock.
void clearPowerChangePending();

// Whether a change is pending (false without the lock object).
bool powerChangePending();

}  // namespace nelvo
