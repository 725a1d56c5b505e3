/*
 * One atomic flag, open from the start, is stored with release and read with acquire, so callers
 * need no lock.
 */
#include "base/command_gate.h"

#include <atomic>

namespace nelvo {

namespace {
std::atomic<bool> open{true};
}  // namespace

bool takingCommands() { return open.load(std::memory_order_acquire); }

void stopTakingCommands() { open.store(false, std::memory_order_release); }

void startTakingCommands() { open.store(true, std::memory_order_release); }

}  // namespace nelvo
