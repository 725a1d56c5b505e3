#pragma once
// The modes' run-time state: the hibernate lookup table and Dynamic
// Switching's load-band counters. Both threads write them, so each is a
// relaxed atomic. The program object owns one and attaches it; a freshly
// built ModesState is the start-up state.
#include <array>
#include <atomic>
#include <cstdint>

namespace nelvo {

struct ModesState {
    // Finds the hibernate position of a stored hibernate time. All 0 at
    // start and kept for the program's lifetime.
    std::array<std::atomic<int32_t>, 17> hibernateLookupTable{};
    // Consecutive Dynamic Switching evaluations in each load band; a band's
    // count starts again from 1 when the load enters it. Not reset when
    // Dynamic Switching is left or entered again.
    std::atomic<uint32_t> highLoadCount{0};
    std::atomic<uint32_t> upperLoadCount{0};
    std::atomic<uint32_t> middleLoadCount{0};
    std::atomic<uint32_t> lowLoadCount{0};
};

// The modes' state in the running program. Only modes/ uses it; other
// folders call the modes' verbs.
ModesState& modesState();

// Makes `state` the one modesState() returns (nullptr: none). Called by the
// program object when it is built and destroyed, while no monitor thread runs.
void attachModesState(ModesState* state);

}  // namespace nelvo
