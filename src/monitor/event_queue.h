#pragma once
// The queue of monitor events and the power-change lock.
#include <cstdint>

namespace nelvo {

// Creates PendingLock.
void createPendingLock();
// Creates the 200-slot EventQueue with its lock.
void createEventQueue();
// Deletes PendingLock and EventQueue at shutdown.
void deletePendingLockAndQueue();

}  // namespace nelvo
