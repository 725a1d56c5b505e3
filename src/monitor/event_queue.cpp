#include "monitor/event_queue.h"

namespace nelvo {

void createPendingLock() {
    // Filled in with its feature: creates PendingLock.
}

void createEventQueue() {
    // Filled in with its feature: creates the 200-slot EventQueue with its lock.
}

void deletePendingLockAndQueue() {
    // Filled in with its feature: deletes PendingLock and EventQueue at shutdown.
}

}  // namespace nelvo
