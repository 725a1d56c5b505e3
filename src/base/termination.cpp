/*
 * Keeps one process-wide flag that stays set until it is cleared; reading it does not consume the
 * request, so several places can check it.
 */
#include "base/termination.h"

#include <atomic>

namespace nelvo {

namespace {
std::atomic<bool> requested{false};
// A lock inside the atomic could deadlock in a signal handler that interrupted its holder.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal's thread");
}  // namespace

void requestTermination() { requested.store(true, std::memory_order_release); }

bool terminationRequested() { return requested.load(std::memory_order_acquire); }

void clearTerminationRequest() { requested.store(false, std::memory_order_release); }

}  // namespace nelvo
