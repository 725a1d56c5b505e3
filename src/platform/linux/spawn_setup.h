#pragma once
#include <spawn.h>

namespace nelvo {

// How Nelvo starts another program: with posix_spawn (never a shell), the
// session's signals back to their defaults and unblocked (the program blocks
// them in every thread and a child would inherit that), in its own process
// group (Ctrl+C for Nelvo in a terminal leaves it be), standard input from
// /dev/null. Owns the spawn attributes for one start.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace nelvo
