#pragma once
// The memory order of the flags and counters the window's thread and the
// monitor thread share, each read and written as a value on its own.
#include <atomic>

namespace nelvo {

inline constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace nelvo
